// drop_files WINDOW-ID X Y URI...: drops a text/uri-list of the URIs on an X
// window at (X, Y) of the window, the way a file manager does by the XDND
// protocol (enter, position, drop; then the target asks for the data, which
// this program hands over, and says it is finished). For GUI tests: no
// pointer moves and no window manager is needed. Exit status 0 once the
// target said it finished, 1 when it did not within 5 seconds or refused.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Plays the source side of a drag and drop as one exchange of messages. The program takes
// ownership of the drag selection, announces itself to the target with enter and position, and
// then lets a single event loop react to what comes back. A status that accepts leads to the drop,
// a selection request is answered by writing the URI list into the requestor's property, and the
// finished message ends the run. One deadline covers the whole exchange.
constexpr long kXdndVersion = 5;
constexpr auto kTimeout = std::chrono::seconds(5);

struct Atoms {
  Atom aware, enter, position, status, drop, finished, selection, copy, uri_list;
  explicit Atoms(Display* d)
      : aware(XInternAtom(d, "XdndAware", False)),
        enter(XInternAtom(d, "XdndEnter", False)),
        position(XInternAtom(d, "XdndPosition", False)),
        status(XInternAtom(d, "XdndStatus", False)),
        drop(XInternAtom(d, "XdndDrop", False)),
        finished(XInternAtom(d, "XdndFinished", False)),
        selection(XInternAtom(d, "XdndSelection", False)),
        copy(XInternAtom(d, "XdndActionCopy", False)),
        uri_list(XInternAtom(d, "text/uri-list", False)) {}
};

// With an empty event mask the X server delivers the event to the client that created the target
// window, whatever events that client selected. Format 32 means five long values.
void SendClient(Display* d, ::Window target, Atom type, long l0, long l1, long l2, long l3,
                long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(d, target, False, NoEventMask, &event);
  XFlush(d);
}

// The next event for the source window, or false after the deadline.
bool NextEvent(Display* d, std::chrono::steady_clock::time_point deadline, XEvent* event) {
  // Xlib may already hold events it has read from the socket, which poll would not report, so the
  // queue is checked before each wait. A poll that ends early just goes round again with the time
  // that is left.
  while (XPending(d) == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The remainder is cut to whole milliseconds, so 0.7 ms left counts as none.
    if (left.count() <= 0) return false;
    pollfd pfd{ConnectionNumber(d), POLLIN, 0};
    poll(&pfd, 1, static_cast<int>(left.count()));
  }
  XNextEvent(d, event);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s WINDOW-ID X Y URI...\n", argv[0]);
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  const Atoms atoms(d);
  // Base 0 takes the window id in decimal or in hex with 0x.
  const auto target = static_cast<::Window>(std::strtoul(argv[1], nullptr, 0));
  std::string list;
  // Each URI ends in CRLF, the last one too, as text/uri-list wants.
  for (int i = 4; i < argc; ++i) list += std::string(argv[i]) + "\r\n";

  const ::Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  // Ownership comes before the first message, so the target's later request for the data reaches
  // this program.
  XSetSelectionOwner(d, atoms.selection, source, CurrentTime);
  int root_x = 0;
  int root_y = 0;
  ::Window child;
  // XdndPosition carries root window coordinates, while X and Y are given relative to the target.
  XTranslateCoordinates(d, target, DefaultRootWindow(d), std::atoi(argv[2]), std::atoi(argv[3]),
                        &root_x, &root_y, &child);

  const auto src = static_cast<long>(source);
  // The version sits in the top byte; the low bit stays 0 because the one type offered fits in the
  // message itself.
  SendClient(d, target, atoms.enter, src, kXdndVersion << 24, static_cast<long>(atoms.uri_list), 0,
             0);
  // Root x goes in the high 16 bits and y in the low: (300, 200) becomes 0x012C00C8.
  SendClient(d, target, atoms.position, src, 0, (static_cast<long>(root_x) << 16) | root_y,
             CurrentTime, static_cast<long>(atoms.copy));

  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  bool dropped = false;
  bool handed_over = false;
  XEvent event;
  while (NextEvent(d, deadline, &event)) {
    // A target may send more than one status; only the first leads to a drop.
    if (event.type == ClientMessage && event.xclient.message_type == atoms.status && !dropped) {
      // Bit 0 of the second value says whether the target accepts.
      if ((event.xclient.data.l[1] & 1) == 0) {
        std::fprintf(stderr, "%s: the window does not take the drop\n", argv[0]);
        return 1;
      }
      SendClient(d, target, atoms.drop, src, 0, CurrentTime, 0, 0);
      dropped = true;
    } else if (event.type == SelectionRequest) {
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      // None tells the requestor that the conversion was refused, which stands for any other
      // target type.
      reply.xselection.property = None;
      if (request.target == atoms.uri_list || request.target == XA_STRING) {
        // The data must be in the property before the notify goes out, since the requestor reads
        // it on that event.
        XChangeProperty(d, request.requestor, request.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()),
                        static_cast<int>(list.size()));
        reply.xselection.property = request.property;
      }
      XSendEvent(d, request.requestor, False, NoEventMask, &reply);
      XFlush(d);
      handed_over = reply.xselection.property != None;
    } else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished) {
      XCloseDisplay(d);
      if (handed_over) return 0;
      std::fprintf(stderr, "%s: the window finished without taking the data\n", argv[0]);
      return 1;
    }
  }
  std::fprintf(stderr, "%s: no %s from the window in time\n", argv[0],
               dropped ? "finish" : "status");
  XCloseDisplay(d);
  return 1;
}
