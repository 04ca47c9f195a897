// Test-only: a plug-in state wired to the fake player and a private folder, a
// sink that keeps what a writer delivers, and the expected page pieces that
// many page tests share, spelled out as the bytes on the wire.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "plugin/render/response_writer.h"
#include "plugin/server/http_request.h"
#include "plugin/settings/plugin_state.h"
#include "testing/fake_player.h"
#include "testing/file_contents.h"
#include "testing/http_answer.h"
#include "testing/temp_folder.h"

using FakePlayer = testing_support::FakePlayer;

class CapturingSink : public ResponseSink {
 public:
  void Deliver(std::string bytes) override {
    ++deliveries;
    this->bytes = std::move(bytes);
  }
  int deliveries = 0;
  std::string bytes;
};

// The date every expected page carries; Answer puts it in place of the real
// one after checking the real one's form.
constexpr const char* kTestDate = "Sun, 01 Jan 2006 00:00:00 GMT";
constexpr const char* kTestCss = "body { color: #222; }\n";

class PageTest : public ::testing::Test {
 protected:
  PageTest() {
    EXPECT_TRUE(folder_.ok()) << "no temporary folder for the pages";
    state_ = std::make_unique<PluginState>();
    state_->file.SetDirectory(folder_.path());
    state_->hwndWinamp = player_.main();
    EXPECT_TRUE(testing_support::WriteFile(folder_ / "style.css", kTestCss));
    state_->SetStylesheet(folder_ / "style.css");
    state_->SetLogFile(folder_ / "log.txt");
    state_->response.SetExtendedFormat("");
    request_.sink = &sink_;
  }
  ~PageTest() override {
    EXPECT_TRUE(player_.violations.empty())
        << "the player was handed " << player_.violations.front();
  }

  PluginState& state() { return *state_; }
  FakePlayer& player() { return player_; }
  HttpRequest& request() { return request_; }
  RenderCache& cache() { return cache_; }
  // The Host value the settings page is given; empty unless a test sets it.
  std::string& host() { return host_; }
  CapturingSink& sink() { return sink_; }
  // The plug-in's folder, ending with '/'.
  const std::string& dir() const { return folder_.path(); }
  std::string ResponseFile() const { return folder_ / ResponseWriter::kResponseFileName; }

  // A fresh writer for a request with these output and info values runs send;
  // the answer it delivered, with its date line (checked for its form)
  // replaced by kTestDate. Empty when nothing was delivered.
  std::string Answer(std::string_view output, std::string_view info,
                     const std::function<void(ResponseWriter&)>& send) {
    request_.szOutput = output;
    request_.szInfo = info;
    sink_ = CapturingSink();
    ResponseWriter writer(*state_, cache_, request_);
    send(writer);
    if (sink_.deliveries == 0) return "";
    EXPECT_EQ(sink_.deliveries, 1);
    // Every answer says how long its body is, and says it right.
    EXPECT_EQ(testing_support::DeclaredLength(sink_.bytes),
              static_cast<long long>(testing_support::AnswerBody(sink_.bytes).size()))
        << sink_.bytes.substr(0, 300);
    return NormaliseDate(sink_.bytes);
  }

  static std::string NormaliseDate(const std::string& bytes) {
    const std::string marker = "\nDate: ";
    std::size_t at = bytes.find(marker);
    EXPECT_NE(at, std::string::npos) << bytes.substr(0, 200);
    if (at == std::string::npos) return bytes;
    at += marker.size();
    std::size_t end = bytes.find('\n', at);
    std::string date = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    EXPECT_TRUE(IsHttpDate(date)) << date;
    std::string result = bytes;
    result.replace(at, date.size(), kTestDate);
    return result;
  }

  // "Www, DD Mmm YYYY hh:mm:ss GMT" with real day and month names.
  static bool IsHttpDate(const std::string& date) {
    const std::string form = "Www, 00 Mmm 0000 00:00:00 GMT";
    if (date.size() != form.size()) return false;
    for (std::size_t i = 0; i < form.size(); ++i) {
      if (form[i] == '0' && !std::isdigit(static_cast<unsigned char>(date[i]))) return false;
      if (std::string("0WwMm").find(form[i]) == std::string::npos && form[i] != date[i])
        return false;
    }
    const std::set<std::string> days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const std::set<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return days.count(date.substr(0, 3)) == 1 && months.count(date.substr(8, 3)) == 1;
  }

 private:
  testing_support::TempFolder folder_{"quelvar-pages"};
  FakePlayer player_;
  std::unique_ptr<PluginState> state_;
  HttpRequest request_;
  RenderCache cache_;
  std::string host_;
  CapturingSink sink_;
};

// Expected pieces, as the bytes go on the wire.
namespace expected {

// A whole answer: the head for a body of this content type (with its
// length) and the body. status_lines: the status line and any header lines
// before the date.
inline std::string WithHead(std::string_view status_lines, std::string_view type,
                            const std::string& body) {
  return std::string(status_lines) + "Date: " + kTestDate + "\nContent-Type: " + std::string(type) +
         "\nContent-Length: " + std::to_string(body.size()) + "\nConnection: close\n\n" + body;
}
inline constexpr const char* kOkLine = "HTTP/1.1 200 OK\n";
inline constexpr const char* kAuthLines =
    "HTTP/1.1 401 Unauthorized\nWWW-Authenticate: Basic realm=\"Quelvar\"\n";
inline constexpr const char* kHtmlType = "text/html; charset=utf-8";
inline constexpr const char* kXmlType = "text/xml";
inline std::string OkHtml(const std::string& body) { return WithHead(kOkLine, kHtmlType, body); }
inline std::string OkXml(const std::string& body) { return WithHead(kOkLine, kXmlType, body); }

inline std::string HtmlHead(std::string_view title, std::string_view css = kTestCss) {
  return "<html>\n<head>\n\t<title>" + std::string(title) +
         "</title>\n\t<style type=\"text/css\">\n" + std::string(css) + "\t</style>\n</head>\n";
}

inline std::string DiagnosticsHtml(std::string_view status, std::string_view elapsed, int shuffle,
                                   int repeat, int length) {
  return "\t<table id=\"diagnostics_table\">\n"
         "\t\t<tr>\n"
         "\t\t\t<td id=\"DiagnosticsHeader\" colspan=\"5\"><p "
         "id=\"diagnostics\">Diagnostics</p></td>\n"
         "\t\t</tr>\n"
         "\t\t<tr>\n"
         "\t\t\t<td id=\"Diagnostic\"><p id=\"diag_title\">Status</p><p id=\"diag_element\">" +
         std::string(status) +
         "</p></td>\n"
         "\t\t\t<td id=\"Diagnostic\"><p id=\"diag_title\">Time Elapsed</p><p "
         "id=\"diag_element\">" +
         std::string(elapsed) +
         "</p></td>\n"
         "\t\t\t<td id=\"Diagnostic\"><p id=\"diag_title\">Shuffle</p><p id=\"diag_element\">" +
         std::to_string(shuffle) +
         "</p></td>\n"
         "\t\t\t<td id=\"Diagnostic\"><p id=\"diag_title\">Repeat</p><p id=\"diag_element\">" +
         std::to_string(repeat) +
         "</p></td>\n"
         "\t\t\t<td id=\"Diagnostic\"><p id=\"diag_title\">Playlist Length</p><p "
         "id=\"diag_element\">" +
         std::to_string(length) +
         "</p></td>\n"
         "\t\t</tr>\n"
         "\t</table>\n";
}

// info: the escaped info text, or null for none.
inline std::string DiagnosticsXml(const char* info, std::string_view status,
                                  std::string_view elapsed, int shuffle, int repeat, int length) {
  std::string text = "\t<diagnostics>\n";
  if (info != nullptr) text += "\t\t<info>" + std::string(info) + "</info>\n";
  text += "\t\t<status>" + std::string(status) + "</status>\n";
  text += "\t\t<time_elapsed>" + std::string(elapsed) + "</time_elapsed>\n";
  text += "\t\t<shuffle>" + std::to_string(shuffle) + "</shuffle>\n\t\t<repeat>" +
          std::to_string(repeat) + "</repeat>\n\t\t<pl_length>" + std::to_string(length) +
          "</pl_length>\n";
  text += "\t</diagnostics>\n";
  return text;
}

}  // namespace expected
