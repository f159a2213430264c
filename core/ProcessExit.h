#pragma once
// The end of a process that showed windows or played sound. Everything of
// the program's own ends with the application object (its windows, its kept
// connections, the sound thread and its sinks); what is left are the exit
// handlers the libraries registered, and one of them is unsafe: Qt
// Multimedia's sound-server connection is torn down there while its own
// thread may still be reading a message from the server (another program's
// sound starting or stopping is enough), and the sound library then aborts
// the process, about once in a thousand ends on a busy machine.

// Flushes the standard streams and ends the process with `code`, without the
// exit handlers. Call it once the application object is gone.
[[noreturn]] void exitAfterApplication(int code);
