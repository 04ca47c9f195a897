// One answer under construction: the status line, the headers and the page,
// built in memory in one string so the response file is written once and the
// connection sends from memory. Also the frame pieces every page shares.
//
// The head carries the body's length, known only once the body is done, so
// the body is built after a room kept at the buffer's start and the head is
// written into the end of that room when the answer is taken (text()): the
// body is never moved or copied to make way for it.
//
// A PageBuilder lives for one page operation of a ResponseWriter, on the
// player's thread. It reads the owner's settings and asks the player through
// owner.hwndWinamp; it changes neither.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "plugin/render/song_fields.h"
#include "plugin/render/text_format.h"
#include "plugin/settings/response_settings.h"
#include "sdk/player_client.h"

class PluginState;
class ResponseSink;
struct PageRequest;
struct RenderCache;

// kNotModified answers a conditional request whose entity tag still holds:
// no body, so neither a type nor a length. kStream starts an event stream:
// 200, and no length, the body going on for as long as the stream does.
// kUnavailable: the answer is not ready in time (a picture still being read).
enum class PageStatus { kOk, kAuthFailure, kNotFound, kNotModified, kStream, kUnavailable };

class PageBuilder {
 public:
  // Most pages (a message, one song, the settings form) fit in this without
  // growing; playlist pages grow as they go.
  static constexpr std::size_t kInitialReserve = 8192;
  // The page is built in the owner's kept answer buffer (RenderCache), so a
  // playlist page of megabytes grows in memory already in use rather than by
  // doubling into fresh pages on every request. A buffer grown past this is
  // let go instead of kept. Room for the 100,000-entry XML playlist page
  // (about 18 MB, in a buffer grown to 34.5 MB; bench/run.sh, "100,000
  // entries"): below it, that page's
  // buffer went back to the system after every answer and was faulted in
  // page by page again for the next.
  static constexpr std::size_t kMaxKeptCapacity = 64 * 1024 * 1024;
  // Room before the body for the longest head: the 401 lines, a date, the
  // longest content type, the extra lines of any page (the app's, about 250
  // bytes with its policy's two hashes) and a 20-digit length.
  static constexpr std::size_t kHeadRoom = 640;

  // Takes the owner's kept answer buffer, emptied. REQUIRES: owner and
  // request outlive the builder.
  PageBuilder(PluginState& owner, RenderCache& cache, const PageRequest& request,
              OutputFormat format);
  // Gives the buffer back to the owner (unless it grew past kMaxKeptCapacity).
  ~PageBuilder();
  PageBuilder(const PageBuilder&) = delete;
  PageBuilder& operator=(const PageBuilder&) = delete;

  OutputFormat format() const { return format_; }
  bool is_html() const { return format_ == FORMAT_HTML; }
  PluginState& owner() const { return owner_; }
  HWND player() const;
  // The player, through its window, for this page's questions.
  sdk::PlayerClient questions() const { return sdk::PlayerClient(player()); }
  // What pages keep between answers, and the route to the player's procedure.
  RenderCache& cache() const { return cache_; }
  // The song fields the request's "&info=" value chooses, looked up at the
  // first call: most pages (every message page) show no song, and the
  // lookup of the value among the list names cost bench/run.sh's "message
  // page, HTML" 150 instructions per answer under callgrind.
  const SongFieldLists::FieldList& fields() const;

  void Append(std::string_view piece) { out_.append(piece); }
  // Appends a printf-like literal (see text_format.h).
  void Format(std::string_view format, std::initializer_list<FormatArg> args) {
    AppendFormat(out_, format, args);
  }
  // Appends number in decimal, at least width characters (see AppendNumber).
  void AppendNumber(long number, int width = 0, char fill = ' ') {
    ::AppendNumber(out_, number, width, fill);
  }
  // Appends an outside text escaped for HTML element content or attribute
  // values, or for XML.
  void AppendHtml(std::string_view text) { AppendEscapedHtml(out_, text); }
  void AppendXml(std::string_view text) { AppendEscapedXml(out_, text); }
  // Makes room for bytes more without growing again (a long list's writer
  // that can tell its length).
  void Reserve(std::size_t bytes) { out_.reserve(out_.size() + bytes); }
  // The page so far, for writers that append pieces of their own to it.
  std::string& buffer() { return out_; }

  // The status line and headers of this page's format, dated now (UTC), with
  // the body's length, and the empty line that ends them. They stand before
  // everything appended, whenever that is. REQUIRES: called once, before the
  // body is appended (the date is the time of this call). extra_lines, each
  // ended by "\n", stand after the Content-Type; they must outlive the page
  // (a constant).
  void AppendHeaders(PageStatus status, std::string_view extra_lines = {});
  // An answer that is neither HTML nor XML (a picture): content_type is its
  // whole Content-Type line, ended by "\n", in place of the format's.
  // REQUIRES: called with AppendHeaders, content_type outlives the page.
  void SetContentType(std::string_view content_type) { content_type_ = content_type; }
  // "<html>" up to "</head>": the title and the stylesheet (szStylesheet).
  void AppendHtmlHead(std::string_view title);
  // The diagnostics table and "</html>\n\n". The body is left open, as the
  // pages have always been.
  void AppendHtmlEnd();
  // The XML declaration and "<response>", with "<songlist>" when songlist.
  void AppendXmlStart(bool songlist);
  // "</songlist>" when songlist, the diagnostics element (with the info text
  // when there is one) and "</response>\n\n".
  void AppendXmlEnd(bool songlist, std::optional<std::string_view> info);

  // Appends the file at path in chunks of StylesheetCache::kChunk bytes, each
  // cut at its first NUL, through the owner's stylesheet cache. A missing or
  // unreadable file appends nothing.
  void AppendStylesheet(const char* path);

  // Outside texts for element content or attribute values (to pass to
  // Format): text escaped for HTML or for XML. The view stays valid until the
  // next call of either.
  std::string_view HtmlText(std::string_view text);
  std::string_view XmlText(std::string_view text);

  // The answer: the headers, when AppendHeaders was called, and the body
  // after them. Valid until the builder appends again or goes.
  std::string_view text();
  // Hands answer, the view text() gave, to sink without a copy where the
  // sink takes the buffer itself (ResponseSink::DeliverBuffer), to give it
  // back to the owner's kept buffer once sent: bench/run.sh, "100,000
  // entries", where the socket takes a few megabytes of the 18 MB page at
  // once; with a copy of the rest (and the page grown by doubling) the
  // player took 48 MB above its rest while answering, with this and the
  // room a long list reserves (song_pages.cc) the page's 18 MB. answer
  // stays valid as long as the sink holds the buffer. REQUIRES: answer is
  // text()'s, and nothing is appended after this.
  void DeliverTo(ResponseSink& sink, std::string_view answer);
  // The same answer with the body gzip-compressed, for a client that takes
  // it (gzip_body.h): the head with "Content-Encoding: gzip" and
  // "Vary: Accept-Encoding" after the extra lines and the compressed body's
  // length, built in into (replaced; the caller keeps it for reuse). Empty
  // when the page has no head or zlib failed: the caller sends text().
  std::string_view GzipText(std::string& into);
  // The same for a body compressed already (gzip_body, the app page's
  // built-in form): the head as GzipText's, then gzip_body.
  std::string_view PrecompressedText(std::string& into, std::string_view gzip_body);
  // The body's length so far.
  std::size_t body_size() const { return out_.size() - kHeadRoom; }

 private:
  PluginState& owner_;
  RenderCache& cache_;
  OutputFormat format_;
  const PageRequest& request_;
  mutable const SongFieldLists::FieldList* fields_ = nullptr;  // set by fields()
  std::string out_;  // kHeadRoom bytes of room, then the body
  std::string scratch_;
  std::optional<PageStatus> status_;  // set by AppendHeaders
  std::string_view extra_lines_;      // set by AppendHeaders
  // FormatHttpDate's, of the time AppendHeaders was called: room for its
  // longest (every field out of range), kept here rather than in a string
  // of its own, which cost an allocation per answer.
  char date_[80];
  std::size_t date_size_ = 0;
  std::string_view content_type_;  // set by SetContentType, else the format's

  // The head's pieces for a body of body_length bytes, with encoding_lines
  // after the extra lines, and their total size.
  struct Head;
  Head HeadFor(std::size_t body_length, std::string_view encoding_lines) const;
  // into holds kHeadRoom bytes of room and a gzip body: the head goes into
  // the room's end, and the whole answer is returned (empty when it has no
  // head).
  std::string_view FinishGzipAnswer(std::string& into);
};
