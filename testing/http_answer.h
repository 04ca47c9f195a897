// Test support: the parts of an HTTP answer as a client reads them, and a
// well-formedness check of an XML answer by xmllint, a judge independent of
// the code under test. Header only, no test framework needed.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <string_view>

#include "testing/file_contents.h"

extern char** environ;

namespace testing_support {

// The header lines of an answer: all before the first empty line ("\n\n");
// the whole answer when it has none.
inline std::string AnswerHeaders(std::string_view answer) {
  return std::string(answer.substr(0, answer.find("\n\n")));
}

// The body of an answer: all after the first empty line ("\n\n"); empty when
// it has none.
inline std::string AnswerBody(std::string_view answer) {
  const std::size_t end = answer.find("\n\n");
  return end == std::string_view::npos ? std::string() : std::string(answer.substr(end + 2));
}

// The value of the answer's Content-Length header line, or -1 when its
// headers hold no such line or its value is not a plain decimal number.
inline long long DeclaredLength(std::string_view answer) {
  const std::string headers = AnswerHeaders(answer);
  const std::string name = "\nContent-Length: ";
  const std::size_t at = headers.find(name);
  if (at == std::string::npos) return -1;
  long long value = 0;
  std::size_t i = at + name.size();
  const std::size_t end = headers.find('\n', i) == std::string::npos ? headers.size()
                                                                     : headers.find('\n', i);
  if (i == end) return -1;
  for (; i < end; ++i) {
    if (headers[i] < '0' || headers[i] > '9') return -1;
    value = value * 10 + (headers[i] - '0');
  }
  return value;
}

// True when xmllint (run without a shell) accepts document as well-formed
// XML. The document is written to folder + "xmllint.xml" first, and what
// xmllint says about it to folder + "xmllint.err", which *complaints (when
// given) receives. REQUIRES: folder is a writable folder ending with '/'.
inline bool XmlWellFormed(const std::string& folder, std::string_view document,
                          std::string* complaints = nullptr) {
  const std::string path = folder + "xmllint.xml";
  const std::string errors = folder + "xmllint.err";
  if (!WriteFile(path, document)) {
    if (complaints != nullptr) *complaints = "cannot write " + path;
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string program = "xmllint", option = "--noout", file = path;
  char* argv[] = {program.data(), option.data(), file.data(), nullptr};
  pid_t pid = 0;
  const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  const bool accepted = started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0;
  if (complaints != nullptr) {
    *complaints = started ? ReadFile(errors) : "cannot run xmllint";
  }
  return accepted;
}

}  // namespace testing_support
