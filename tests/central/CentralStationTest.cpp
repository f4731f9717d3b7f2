// A station's service with a central archive, as velmorante-cli runs it: its downloads reach the
// server while it works, `station status` says what still waits, and a server that goes away
// and comes back costs nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include "archive/DownloadArchive.h"
#include "archive/StationStore.h"
#include "central/CentralSchema.h"
#include "sim/LoggerEmulator.h"
#include "tests/central/CentralTestArchives.h"
#include "tests/central/PgCluster.h"
#include "tests/sim/CliProcess.h"
#include "tests/station/FillingLogger.h"

namespace {

TEST(CentralStation, ARunningStationPushesWhatItArchivesThroughAServerOutage) {
  VELMORANTE_REQUIRE_POSTGRESQL();
  PgCluster cluster;
  central_test::CentralOn(cluster);
  const std::string url = cluster.Url("central", "velmorante_station");
  archive_test::TempFolder folder;
  const LoggerOptions options = station_test::FillingLogger(folder.File("logger"));
  LoggerEmulator logger(options);
  logger.Start();
  const std::string archive = folder.File("archivo.sqlite");
  StationStore(archive).Add({"camara1", options.linkPath, 4, std::chrono::hours(24)});
  const CliOutputFiles files{folder.File("out"), folder.File("err")};
  // A URL with a password is refused: it would sit in the archive and in logs.
  ASSERT_EQ(WaitForCli(StartCli(
                {"station", "set", "camara1", "--central",
                 "postgresql://u:secreto@127.0.0.1/central", "--reason", "x", "--archive", archive},
                files)),
            2);
  ASSERT_EQ(WaitForCli(StartCli({"station", "set", "camara1", "--central", url, "--reason",
                                 "archivo central", "--archive", archive},
                                files)),
            0);

  const pid_t pid = StartCli({"station", "run", "camara1", "--archive", archive}, files);
  ASSERT_GT(pid, 0);
  auto onServer = [&] {
    try {
      PgConnection server(url);
      return central_test::Downloads(server);
    } catch (const ArchiveError&) {
      return std::int64_t{-1};
    }
  };
  ASSERT_TRUE(station_test::WaitFor([&] { return onServer() >= 2; }));
  // The server goes away while the station keeps downloading, and comes back.
  cluster.Stop();
  const std::size_t before = DownloadArchive(archive, ArchiveAccess::kReadOnly).List().size();
  ASSERT_TRUE(station_test::WaitFor([&] {
    return DownloadArchive(archive, ArchiveAccess::kReadOnly).List().size() > before + 1;
  }));
  cluster.Start();
  ASSERT_TRUE(
      station_test::WaitFor([&] { return onServer() > static_cast<std::int64_t>(before) + 1; }));
  ::kill(pid, SIGTERM);
  EXPECT_EQ(WaitForCli(pid), 0);

  // What the station archived after its last push waits, and status says so; a sync sends it.
  ASSERT_EQ(
      WaitForCli(StartCli({"station", "status", "camara1", "--json", "--archive", archive}, files)),
      0);
  const nlohmann::json status = nlohmann::json::parse(archive_test::Bytes(files.out));
  EXPECT_EQ(status["central"]["url"], url);
  EXPECT_TRUE(status["central"]["pending"]["downloads"].is_number());
  ASSERT_EQ(WaitForCli(StartCli({"sync", "--central", url, "--archive", archive}, files)), 0);
  PgConnection server(url);
  EXPECT_EQ(
      central_test::Downloads(server),
      static_cast<std::int64_t>(DownloadArchive(archive, ArchiveAccess::kReadOnly).List().size()));
  EXPECT_EQ(logger.SamplesErasedUnseen(), 0);
}

}  // namespace
