// On Windows a window program is sent no termination signals: the end of a session reaches it
// as a request to close its windows, which Qt delivers as close events.

#include "TerminationWatcher.h"

TerminationWatcher::TerminationWatcher(QObject* parent) : QObject(parent) {}

TerminationWatcher::~TerminationWatcher() = default;

void TerminationWatcher::readSignal() {}
