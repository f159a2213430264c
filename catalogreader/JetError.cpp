/*
 * Keeps the kind and the message; what() holds the same text as UTF-8.
 */
#include "catalogreader/JetError.h"

JetError::JetError(JetErrorKind kind, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(message) {}
