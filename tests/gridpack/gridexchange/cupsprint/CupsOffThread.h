// Calls of the client library's getters of a connection's state (status,
// descriptor, what it has read) made from a thread other than the
// program's main one, where the printer uses its connections: the library's
// connection object is not to be read there while the main thread works on
// it inside the library.
#pragma once

#include <string>

namespace KalTest {
// The calls counted since the last Reset, and the last such call's
// function.
int CupsCallsOffThread();
std::string CupsLastCallOffThread();
void ResetCupsCallsOffThread();
} // namespace KalTest
