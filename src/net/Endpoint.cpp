#include "net/Endpoint.h"

int InitNetwork() { return 1; }
