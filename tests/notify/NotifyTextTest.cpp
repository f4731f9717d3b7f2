// The checks of notification settings, the password file's permissions, and the mail's encoding
// where a careless one would lose or garble text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "notify/MailMessage.h"
#include "notify/NotifySettings.h"

namespace {

namespace fs = std::filesystem;

TEST(NotifySettingsTest, RejectsAddressesAndUrlsThatCouldInjectOrLeak) {
  EXPECT_EQ(CheckSmtpUrl("smtp://correo.example.org:587"), NotifyProblem::kNone);
  EXPECT_EQ(CheckSmtpUrl("smtps://correo.example.org:465"), NotifyProblem::kNone);
  EXPECT_EQ(CheckSmtpUrl("http://correo.example.org"), NotifyProblem::kBadSmtpUrl);
  EXPECT_EQ(CheckSmtpUrl("smtp://"), NotifyProblem::kBadSmtpUrl);
  // A password in the address would show in every listing.
  EXPECT_EQ(CheckSmtpUrl("smtp://ana:secreto@correo.example.org"), NotifyProblem::kBadSmtpUrl);
  EXPECT_TRUE(IsMailAddress("jefa@example.org"));
  for (const char* bad : {"jefa", "@example.org", "jefa@", "jefa@example.org\r\nBcc: x@y.z",
                          "a b@example.org", "<jefa@example.org>"}) {
    EXPECT_FALSE(IsMailAddress(bad)) << bad;
  }
  StationNotify notify;
  notify.smtpUrl = "smtp://correo.example.org";
  notify.mailFrom = "registro@example.org";
  EXPECT_EQ(CheckNotify(notify), NotifyProblem::kMailIncomplete);
  notify.mailTo = {"jefa@example.org"};
  EXPECT_EQ(CheckNotify(notify), NotifyProblem::kNone);
  notify.smtpUser = "registro";
  EXPECT_EQ(CheckNotify(notify), NotifyProblem::kUserWithoutPassword);
  notify.passwordEnv = "CLAVE SMTP";
  EXPECT_EQ(CheckNotify(notify), NotifyProblem::kBadEnvName);
  notify.passwordEnv = "CLAVE_SMTP";
  notify.passwordFile = "/tmp/clave";
  EXPECT_EQ(CheckNotify(notify), NotifyProblem::kTwoPasswordSources);
}

TEST(NotifySettingsTest, PasswordFileOthersCanReadIsRefusedAndTheErrorHoldsNoPassword) {
  const fs::path file =
      fs::temp_directory_path() / ("velmorante-clave-" + std::to_string(getpid()));
  std::ofstream(file) << "s3creto\n";
  StationNotify notify;
  notify.smtpUser = "registro";
  notify.passwordFile = file.string();
  ::chmod(file.c_str(), 0640);
  EXPECT_EQ(CheckPasswordFile(file.string()), PasswordFileProblem::kOpenToOthers);
  try {
    ReadSmtpPassword(notify);
    ADD_FAILURE() << "a file the group may read was used";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()).find("s3creto"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("chmod 600"), std::string::npos);
  }
  ::chmod(file.c_str(), 0600);
  EXPECT_EQ(ReadSmtpPassword(notify), "s3creto");
  EXPECT_EQ(CheckPasswordFile("relativa/clave"), PasswordFileProblem::kNotAbsolute);
  fs::remove(file);
  EXPECT_EQ(CheckPasswordFile(file.string()), PasswordFileProblem::kMissing);
}

TEST(MailMessageTest, LongUtf8SubjectSplitsBetweenCharactersAndBodyLinesStayShort) {
  const std::string subject =
      "Alarma activada: humedad alta en cámara de maduración número "
      "ñandú ¡ojo! áéíóú";
  const std::string encoded = EncodeHeaderText(subject);
  std::size_t start = 0;
  while (start < encoded.size()) {
    std::size_t end = encoded.find("\r\n", start);
    if (end == std::string::npos) end = encoded.size();
    EXPECT_LE(end - start, 76u);
    start = end + 2;
  }
  // Plain ASCII stays as it is; a line break in a subject never makes a header of its own.
  EXPECT_EQ(EncodeHeaderText("Prueba"), "Prueba");
  EXPECT_EQ(EncodeHeaderText("a\r\nBcc: x@y.z"), "a  Bcc: x@y.z");

  const std::string body = QuotedPrintable(std::string(200, 'x') + "\n.\nfin  \n");
  std::size_t from = 0;
  while (from < body.size()) {
    const std::size_t end = body.find("\r\n", from);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - from, 76u);
    // A lone "." would end the message early; a trailing space would be lost.
    EXPECT_NE(body.substr(from, end - from), ".");
    EXPECT_NE(body[end - 1], ' ');
    from = end + 2;
  }
}

}  // namespace
