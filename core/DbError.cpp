/*
 * Builds the exception, keeping the message both as a QString and as the UTF-8 what() text.
 */
#include "core/DbError.h"

DbError::DbError(DbErrorKind kind, const QString& message, int engineCode)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(message), engineCode_(engineCode) {}
