// art and events against the real player with the plug-in over its window:
// pictures read on the player's worker while the request waits in the
// connection table, and a stream that hears another client's change.
#include <gtest/gtest.h>
#include <poll.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "plugin/commands/art_command.h"
#include "plugin/render/status_page.h"
#include "plugin/server/server_control.h"
#include "testing/file_contents.h"
#include "testing/gunzip.h"
#include "testing/http_answer.h"
#include "testing/loopback_client.h"
#include "testing/player_server.h"

namespace {

using e2e::PlayerServer;
using testing_support::AnswerBody;
using testing_support::AnswerHeaders;

const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "embedded front cover";
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "folder cover";

class ArtEventsE2eTest : public ::testing::Test {
 protected:
  // Runs client on a thread of its own while this thread runs the loop, the
  // manual clock moving 5 ms after each round that found nothing to do and
  // so waited 5 ms of real time (the table's waits fall due, never faster
  // than real time would bring them); bounded by 20 s of real time.
  void WithClient(const std::function<void()>& client,
                  const std::function<void()>& between_rounds = nullptr) {
    std::atomic<bool> done{false};
    std::thread thread([&] {
      client();
      done = true;
      server.loop.Wake();
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      if (server.loop.RunOnce(5) == 0) server.clock.Advance(5);
      if (between_rounds) between_rounds();
    }
    thread.join();
    server.RunPending();
  }
  std::string Request(const std::string& query, const std::string& headers = "") {
    return "GET /?action=" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
  }
  std::string Exchange(const std::string& query, const std::string& headers = "") {
    std::string answer;
    WithClient(
        [&] { answer = testing_support::Exchange(server.port, Request(query, headers)).bytes; });
    return answer;
  }

  // Opens an events stream and reads it into stream until it holds until
  // (or 10 s pass, or the server closes it), setting open once the stream's
  // head has come. Runs on the client's thread.
  void ReadStream(const std::string& until, std::string& stream, std::atomic<bool>& open) {
    const int fd = testing_support::Connect(server.port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(testing_support::SendAll(fd, Request("events")));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && stream.find(until) == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      stream.append(buffer, static_cast<std::size_t>(n));
      if (stream.find("retry: 2000") != std::string::npos) open = true;
    }
    close(fd);
  }

  PlayerServer server;
};

TEST_F(ArtEventsE2eTest, ArtIsTheEmbeddedPictureElseTheFoldersElseA404) {
  ASSERT_TRUE(server.started);
  {
    TagLib::FLAC::File file((server.music + "song01.flac").c_str());
    auto* picture = new TagLib::FLAC::Picture;
    picture->setType(TagLib::FLAC::Picture::FrontCover);
    picture->setMimeType("image/png");  // what the tag says counts for nothing
    picture->setData(TagLib::ByteVector(kJpeg.data(), static_cast<unsigned>(kJpeg.size())));
    file.addPicture(picture);
    ASSERT_TRUE(file.save());
  }
  const std::string embedded = Exchange("art&pos=1");
  EXPECT_EQ(embedded.rfind("HTTP/1.1 200 OK\n", 0), 0u) << embedded.substr(0, 200);
  EXPECT_NE(AnswerHeaders(embedded).find("\nContent-Type: image/jpeg\n"), std::string::npos);
  EXPECT_EQ(AnswerBody(embedded), kJpeg);

  const std::string none = Exchange("art&pos=2&output=xml");
  EXPECT_EQ(none.rfind("HTTP/1.1 404 Not Found\n", 0), 0u) << none.substr(0, 200);
  EXPECT_NE(none.find(std::string("<info>") + kNoPictureText + "</info>"), std::string::npos);

  ASSERT_TRUE(testing_support::WriteFile(server.music + "Cover.PNG", kPng));
  const std::string folder = Exchange("art&pos=0");
  EXPECT_NE(AnswerHeaders(folder).find("\nContent-Type: image/png\n"), std::string::npos);
  EXPECT_EQ(AnswerBody(folder), kPng);
  const std::size_t tag_at = folder.find("\nETag: ") + 7;
  const std::string tag = folder.substr(tag_at, folder.find('\n', tag_at) - tag_at);
  const std::string again = Exchange("art&pos=0", "If-None-Match: " + tag + "\r\n");
  EXPECT_EQ(again.rfind("HTTP/1.1 304 Not Modified\n", 0), 0u) << again;

  // Refused like every command: disabled, and logged once though it waited.
  ServerControl::Global()->state().response.bLogEnabled = true;
  ServerControl::Global()->state().SetLogFile(server.folder.path() + "log.txt");
  EXPECT_EQ(AnswerBody(Exchange("art&pos=3")).empty(), false);
  const std::string log = testing_support::ReadFile(server.folder.path() + "log.txt");
  std::size_t records = 0;
  for (std::size_t at = log.find("art&pos=3"); at != std::string::npos;
       at = log.find("art&pos=3", at + 1)) {
    ++records;
  }
  EXPECT_EQ(records, 1u) << log;
  ServerControl::Global()->state().commands[CMD_ART].enabled = false;
  EXPECT_NE(Exchange("art&pos=1").find("Request Command Is Disabled"), std::string::npos);
}

TEST_F(ArtEventsE2eTest, AStreamHearsAnotherClientsChange) {
  ASSERT_TRUE(server.started);
  std::string stream;
  std::atomic<bool> open{false};
  std::atomic<bool> play_sent{false};
  std::atomic<bool> play_done{false};
  std::thread other;
  WithClient([&] { ReadStream("<position>3</position>", stream, open); },
             [&] {
               // Another client plays entry 3 once the stream is open.
               if (!open || play_sent.exchange(true)) return;
               other = std::thread([&] {
                 testing_support::Exchange(server.port, Request("play&pos=3"));
                 play_done = true;
               });
             });
  // The other client's answer, served by the loop.
  for (int i = 0; i < 2000 && play_sent && !play_done; ++i) server.loop.RunOnce(5);
  if (other.joinable()) other.join();
  EXPECT_NE(stream.find("\nContent-Type: text/event-stream\n"), std::string::npos) << stream;
  EXPECT_NE(stream.find("event: status\ndata: <status><state>stop</state><position>0</position>"),
            std::string::npos)
      << stream;
  EXPECT_NE(stream.find("data: <status><state>play</state><position>3</position>"),
            std::string::npos)
      << stream;
  EXPECT_EQ(server.Status(), 1);
}

// Another client's volume commands: what the stream says of the mute is
// what the status answer says, at 0 without a mute and at 0 by one.
TEST_F(ArtEventsE2eTest, AStreamSaysMutedAsTheStatusAnswerDoes) {
  ASSERT_TRUE(server.started);
  RememberedVolume() = kNoRememberedVolume;  // no mute of an earlier test
  const std::string kMuted = "<volume>0</volume><muted>1</muted>";
  std::string stream;
  std::atomic<bool> open{false};
  std::atomic<bool> sent{false};
  std::atomic<bool> done{false};
  std::string status_at_zero;
  std::string status_muted;
  std::thread other;
  WithClient([&] { ReadStream(kMuted, stream, open); },
             [&] {
               if (!open || sent.exchange(true)) return;
               other = std::thread([&] {
                 const auto ask = [&](const std::string& query) {
                   return testing_support::Exchange(server.port, Request(query)).bytes;
                 };
                 ask("volume&pos=0");
                 status_at_zero = ask("status&output=xml");
                 ask("volume&pos=40");
                 ask("volume&type=mute");
                 status_muted = ask("status&output=xml");
                 done = true;
               });
             });
  for (int i = 0; i < 2000 && sent && !done; ++i) server.loop.RunOnce(5);
  if (other.joinable()) other.join();
  EXPECT_NE(status_at_zero.find("<volume>0</volume>\n\t\t<muted>0</muted>"), std::string::npos)
      << status_at_zero;
  EXPECT_NE(stream.find("<volume>0</volume><muted>0</muted>"), std::string::npos) << stream;
  EXPECT_NE(status_muted.find("<volume>0</volume>\n\t\t<muted>1</muted>"), std::string::npos)
      << status_muted;
  EXPECT_NE(stream.find(kMuted), std::string::npos) << stream;
  RememberedVolume() = kNoRememberedVolume;
}

TEST_F(ArtEventsE2eTest, EventsAreLoginGatedAndCrossSiteRefused) {
  ASSERT_TRUE(server.started);
  const std::string cross =
      Exchange("events", "Sec-Fetch-Site: cross-site\r\nOrigin: http://evil.example\r\n");
  EXPECT_NE(cross.find("Cross-Site Requests Are Refused"), std::string::npos) << cross;
  ServerControl::Global()->state().access.bRequireLogin = true;
  const std::string gated = Exchange("events");
  EXPECT_EQ(gated.find("text/event-stream"), std::string::npos) << gated;
  EXPECT_EQ(ServerControl::Global()->server().connections.stream_count(), 0u);
}

// Through the real server: a client that says it takes gzip gets the same
// page compressed; one that does not, the bytes it always got.
TEST_F(ArtEventsE2eTest, APlaylistPageComesCompressedToAClientThatTakesGzip) {
  ASSERT_TRUE(server.started);
  const std::string plain = Exchange("playlist&output=xml");
  const std::string gzip = Exchange("playlist&output=xml", "Accept-Encoding: gzip, br\r\n");
  EXPECT_EQ(plain.find("Content-Encoding"), std::string::npos);
  EXPECT_NE(AnswerHeaders(gzip).find("\nContent-Encoding: gzip\nVary: Accept-Encoding\n"),
            std::string::npos)
      << AnswerHeaders(gzip);
  EXPECT_EQ(testing_support::Gunzip(AnswerBody(gzip)), AnswerBody(plain));
  EXPECT_EQ(testing_support::DeclaredLength(gzip), static_cast<long long>(AnswerBody(gzip).size()));
}

}  // namespace
