#pragma once
// An error that an operation does not handle itself ends that operation with
// an error report; the program keeps running. guarded() wraps an event handler
// so that no exception ever reaches Qt's event loop.
#include <QString>
#include <exception>
#include <functional>

class QObject;

void reportError(const std::exception& e);
void reportError(const QString& text);
// Reports once the event loop runs again: for an error met while painting,
// where no message box may open. Nothing is reported when `context` is gone
// by then.
void reportErrorLater(QObject* context, const QString& text);

// Runs work; an exception is reported and swallowed. Returns true when work ran to its end.
bool guarded(const std::function<void()>& work);
