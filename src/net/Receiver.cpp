#include "net/Receiver.h"

bool StartReceiverThread(ReceiverSink&) { return true; }

void StopReceiverThread() {}
