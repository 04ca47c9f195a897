#include "plugin/render/page_builder.h"

#include <cstring>
#include <memory>

#include "platform/clock.h"
#include "platform/file.h"
#include "plugin/render/diagnostics.h"
#include "plugin/render/gzip_body.h"
#include "plugin/render/http_date.h"
#include "plugin/render/page_request.h"
#include "plugin/render/render_cache.h"
#include "plugin/render/response_writer.h"
#include "plugin/settings/plugin_state.h"

namespace {

// HTML answers name their character set: tags and file names are UTF-8 here,
// and a browser reading an HTML page without a charset takes it for a legacy
// 8-bit encoding and garbles every letter outside ASCII. XML needs no such
// word, UTF-8 being its default.
constexpr std::string_view kHtmlType = "Content-Type: text/html; charset=utf-8\n";
constexpr std::string_view kXmlType = "Content-Type: text/xml\n";
constexpr std::string_view kOkLine = "HTTP/1.1 200 OK\n";
constexpr std::string_view kAuthLines =
    "HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Basic realm=\"Quelvar\"\n";
// The length lets a client tell a whole answer from one cut short, and spares
// it waiting for the close to know the end.
constexpr std::string_view kNotFoundLine = "HTTP/1.1 404 Not Found\n";
constexpr std::string_view kNotModifiedLine = "HTTP/1.1 304 Not Modified\n";
constexpr std::string_view kUnavailableLines = "HTTP/1.1 503 Service Unavailable\nRetry-After: 1\n";
// A compressed body says so, and that another client may get another form
// of the same address, so that no cache between hands it to one that does
// not take gzip.
constexpr std::string_view kGzipLines = "Content-Encoding: gzip\nVary: Accept-Encoding\n";
constexpr std::string_view kLengthName = "Content-Length: ";
constexpr std::string_view kHeadEnd = "Connection: close\n\n";

constexpr const char* kXmlStart = "<?xml version=\"1.0\" standalone=\"yes\"?>\n\n<response>\n";
constexpr const char* kXmlSongListStart =
    "<?xml version=\"1.0\" standalone=\"yes\"?>\n\n<response>\n\t<songlist>\n";

}  // namespace

PageBuilder::PageBuilder(PluginState& owner, RenderCache& cache, const PageRequest& request,
                         OutputFormat format)
    : owner_(owner), cache_(cache), format_(format), request_(request) {
  // Taken rather than shared: a page built while another is under way (from
  // a nested message loop) starts from an empty buffer of its own.
  out_.swap(*cache_.answer);
  out_.clear();
  out_.reserve(kHeadRoom + kInitialReserve);
  out_.resize(kHeadRoom);
}

PageBuilder::~PageBuilder() {
  std::string& kept = *cache_.answer;
  if (out_.capacity() <= kMaxKeptCapacity && out_.capacity() > kept.capacity()) kept.swap(out_);
}

HWND PageBuilder::player() const { return owner_.hwndWinamp; }

const SongFieldLists::FieldList& PageBuilder::fields() const {
  if (fields_ == nullptr) fields_ = &owner_.response.fieldLists.FieldListFor(request_.szInfo);
  return *fields_;
}

void PageBuilder::AppendHeaders(PageStatus status, std::string_view extra_lines) {
  status_ = status;
  extra_lines_ = extra_lines;
  // The second alone decides whether the text is still right: breaking the
  // time down takes the C library's time-zone lock on every call.
  const std::int64_t now = platform::UnixSecondsNow();
  if (cache_.dateText.empty() || now != cache_.dateSecond) {
    cache_.dateText = FormatHttpDate(platform::UtcTimeAt(now));
    cache_.dateSecond = now;
  }
  date_size_ = cache_.dateText.copy(date_, sizeof date_);
}

// Up to 12 pieces: status lines, the date (3), the type, the extra lines,
// the encoding lines, the length (3) and the end.
struct PageBuilder::Head {
  std::string_view pieces[12];
  std::size_t count = 0;
  std::size_t size = 0;
  char digits[24];

  void Add(std::string_view piece) {
    pieces[count++] = piece;
    size += piece.size();
  }
};

namespace {

// Writes the head's pieces so that they end at room_end (the body's start);
// returns where they begin.
template <class HeadPieces>
char* WriteHead(const HeadPieces& head, char* room_end) {
  char* const start = room_end - head.size;
  char* at = start;
  for (std::size_t i = 0; i < head.count; ++i) {
    const std::string_view piece = head.pieces[i];
    // An empty piece (no extra lines) may have no storage at all.
    if (piece.empty()) continue;
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  }
  return start;
}

}  // namespace

PageBuilder::Head PageBuilder::HeadFor(std::size_t body_length,
                                       std::string_view encoding_lines) const {
  Head head;
  switch (*status_) {
    case PageStatus::kOk:
    case PageStatus::kStream: head.Add(kOkLine); break;
    case PageStatus::kAuthFailure: head.Add(kAuthLines); break;
    case PageStatus::kNotFound: head.Add(kNotFoundLine); break;
    case PageStatus::kNotModified: head.Add(kNotModifiedLine); break;
    case PageStatus::kUnavailable: head.Add(kUnavailableLines); break;
  }
  head.Add("Date: ");
  head.Add(std::string_view(date_, date_size_));
  head.Add("\n");
  const bool has_body = *status_ != PageStatus::kNotModified;
  if (has_body) {
    head.Add(!content_type_.empty() ? content_type_ : is_html() ? kHtmlType : kXmlType);
  }
  head.Add(extra_lines_);
  head.Add(encoding_lines);
  if (has_body && *status_ != PageStatus::kStream) {
    char* const digits_end = head.digits + sizeof head.digits;
    char* first = digits_end;
    do {
      *--first = static_cast<char>('0' + body_length % 10);
      body_length /= 10;
    } while (body_length != 0);
    head.Add(kLengthName);
    head.Add(std::string_view(first, static_cast<std::size_t>(digits_end - first)));
    head.Add("\n");
  }
  head.Add(kHeadEnd);
  return head;
}

std::string_view PageBuilder::text() {
  const std::string_view body = std::string_view(out_).substr(kHeadRoom);
  if (!status_) return body;
  const Head head = HeadFor(body.size(), {});
  // The room holds the longest head there is (about 310 bytes even for a
  // clock whose every field is out of range); were it ever too small, the
  // answer would go without its head rather than be written before the
  // buffer.
  if (head.size > kHeadRoom) return body;
  return std::string_view(WriteHead(head, out_.data() + kHeadRoom), head.size + body.size());
}

void PageBuilder::DeliverTo(ResponseSink& sink, std::string_view answer) {
  const auto start = static_cast<std::size_t>(answer.data() - out_.data());
  // A buffer too large to keep goes once the sink is done with it.
  static const std::shared_ptr<std::string> kNobody;
  sink.DeliverBuffer(out_, start, out_.capacity() <= kMaxKeptCapacity ? cache_.answer : kNobody);
}

std::string_view PageBuilder::GzipText(std::string& into) {
  into.clear();
  if (!status_) return {};
  // The body first, after room for the head, whose length it decides.
  into.resize(kHeadRoom);
  if (!AppendGzip(std::string_view(out_).substr(kHeadRoom), into)) {
    into.clear();
    return {};
  }
  return FinishGzipAnswer(into);
}

std::string_view PageBuilder::PrecompressedText(std::string& into, std::string_view gzip_body) {
  into.clear();
  if (!status_) return {};
  into.reserve(kHeadRoom + gzip_body.size());
  into.resize(kHeadRoom);
  into.append(gzip_body);
  return FinishGzipAnswer(into);
}

std::string_view PageBuilder::FinishGzipAnswer(std::string& into) {
  const std::size_t compressed = into.size() - kHeadRoom;
  const Head head = HeadFor(compressed, kGzipLines);
  if (head.size > kHeadRoom) {
    into.clear();
    return {};
  }
  return std::string_view(WriteHead(head, into.data() + kHeadRoom), head.size + compressed);
}

void PageBuilder::AppendHtmlHead(std::string_view title) {
  // "<html>\n<head>\n\t<title>%s</title>\n\t<style type=\"text/css\">\n", in pieces.
  Append("<html>\n<head>\n\t<title>");
  Append(title);
  Append("</title>\n\t<style type=\"text/css\">\n");
  AppendStylesheet(owner_.response.szStylesheet);
  Append("\t</style>\n</head>\n");
}

void PageBuilder::AppendHtmlEnd() {
  AppendDiagnosticsHtml(*this);
  Append("</html>\n\n");
}

void PageBuilder::AppendXmlStart(bool songlist) {
  Append(songlist ? kXmlSongListStart : kXmlStart);
}

void PageBuilder::AppendXmlEnd(bool songlist, std::optional<std::string_view> info) {
  if (songlist) Append("\t</songlist>\n");
  AppendDiagnosticsXml(*this, info);
  Append("</response>\n\n");
}

void PageBuilder::AppendStylesheet(const char* path) {
  // The user may edit the stylesheet while the player runs; the cache sees
  // the edit, so the next page shows it. A path set over the web is held to
  // its rule at every read, on the file it then names.
  const std::string_view confined_to = owner_.response.bStylesheetFromWeb
                                           ? std::string_view(owner_.file.Directory())
                                           : std::string_view();
  Append(cache_.stylesheet.Contents(path, confined_to));
}

std::string_view PageBuilder::HtmlText(std::string_view text) {
  scratch_.clear();
  AppendEscapedHtml(scratch_, text);
  return scratch_;
}

std::string_view PageBuilder::XmlText(std::string_view text) {
  scratch_.clear();
  AppendEscapedXml(scratch_, text);
  return scratch_;
}
