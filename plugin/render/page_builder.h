// One answer under construction: the status line, the headers and the page,
// built in memory in one string so the response file is written once and the
// connection sends from memory. Also the frame pieces every page shares.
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
#include "plugin/render/response_settings.h"
#include "plugin/render/song_fields.h"
#include "plugin/render/text_format.h"

class PluginState;
struct HttpRequest;

enum class PageStatus { kOk, kAuthFailure };

class PageBuilder {
 public:
  // Most pages (a message, one song, the settings form) fit in this without
  // growing; playlist pages grow as they go.
  static constexpr std::size_t kInitialReserve = 8192;

  // REQUIRES: owner and request outlive the builder.
  PageBuilder(PluginState& owner, const HttpRequest& request, OutputFormat format);

  OutputFormat format() const { return format_; }
  bool is_html() const { return format_ == FORMAT_HTML; }
  PluginState& owner() const { return owner_; }
  const HttpRequest& request() const { return request_; }
  HWND player() const;
  // The song fields the request's "&info=" value chooses.
  const SongFieldLists::FieldList& fields() const { return fields_; }

  void Append(std::string_view piece) { out_.append(piece); }
  // Appends a printf-like literal (see text_format.h).
  void Format(std::string_view format, std::initializer_list<FormatArg> args) {
    AppendFormat(out_, format, args);
  }

  // The status line and headers of this page's format, dated now (UTC), and
  // the empty line that ends them.
  void AppendHeaders(PageStatus status);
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

  // Outside texts for element content or attribute values: text itself when
  // it holds none of & < > " ', else its escaped copy. The view stays valid
  // until the next call of either.
  std::string_view HtmlText(std::string_view text);
  std::string_view XmlText(std::string_view text);

  // A buffer for one song field's text, reused from field to field so a
  // playlist page of thousands of rows does not allocate per cell.
  std::string& field_value() { return field_value_; }

  const std::string& text() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  PluginState& owner_;
  const HttpRequest& request_;
  OutputFormat format_;
  const SongFieldLists::FieldList& fields_;
  std::string out_;
  std::string scratch_;
  std::string field_value_;
};
