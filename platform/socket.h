// Sockets whose events arrive as window messages.
//
// AsyncSelect(s, hwnd, msg, events) makes the socket post msg to hwnd with the
// socket in wParam and the event in the low 16 bits of lParam (the high 16
// bits are 0: an error shows in the result of the next call on the socket).
// Every selected event is armed at selection. Each event is posted once and
// armed again only when the program calls the matching operation: FD_ACCEPT
// by Accept, FD_READ by Recv, FD_WRITE by a Send that could not take
// everything (or took nothing); FD_CLOSE (the peer closed, or the connection
// failed) is never armed again. A peer's close also shows as FD_READ, after
// which Recv returns 0. A socket accepted from a selected listener inherits
// its selection (window, message, events), all armed. Every socket is
// non-blocking. Selection needs the calling thread's MessageLoop, which
// watches the socket; a selected socket is used on that thread only.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace platform {

constexpr long FD_READ = 1;
constexpr long FD_WRITE = 2;
constexpr long FD_ACCEPT = 8;
constexpr long FD_CLOSE = 32;

// A non-blocking IPv4 stream socket, or INVALID_SOCKET.
SOCKET OpenTcpSocket();

// 0 on success, -1 on failure (LastSocketError tells why).
int Bind(SOCKET s, const sockaddr_in& address);
int Listen(SOCKET s, int backlog);
// Replaces any earlier selection of s and arms all events. events 0 cancels
// the selection. -1 (EINVAL) for unknown events, a dead window or no loop on
// this thread; -1 when the loop cannot watch s. A socket accepted in the
// current round of the loop is watched when the round ends; should that fail
// (epoll out of memory) it stays silent, and only the program's own timeouts
// end it.
int AsyncSelect(SOCKET s, HWND hwnd, UINT msg, long events);

// Accepts a waiting connection (non-blocking, selection inherited) and arms
// FD_ACCEPT again. INVALID_SOCKET when none is waiting or on error.
SOCKET Accept(SOCKET listener);

// Receives up to len bytes and arms FD_READ again. Returns the count, 0 at the
// end of the stream, -1 on error or when nothing is waiting (LastSocketError
// is EAGAIN then).
ssize_t Recv(SOCKET s, char* buffer, std::size_t len);

// Sends what the socket takes now. Returns the count taken (maybe less than
// len) or -1; when not everything was taken, FD_WRITE is posted once the
// socket can take more.
ssize_t Send(SOCKET s, const char* data, std::size_t len);

constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;
int Shutdown(SOCKET s, int how);

// Stops its events, forgets its selection and closes it. Messages already
// posted for it are still delivered.
int CloseSocket(SOCKET s);
// The same, ending the connection with a reset rather than in order: for a
// peer that has ended its side and waits for nothing, whose end of the
// connection is then freed at once instead of lingering.
int AbortSocket(SOCKET s);

// The peer's IPv4 address in network byte order, 0 when it cannot be read.
std::uint32_t PeerAddress(SOCKET s);
// The locally bound port in host order, 0 when unknown (for tests on port 0).
int LocalPort(SOCKET s);

// errno of the last failed socket call on this thread.
int LastSocketError();

}  // namespace platform
