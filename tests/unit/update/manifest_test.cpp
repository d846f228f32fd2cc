#include <gtest/gtest.h>
#include <sodium.h>

#include <cctype>

#include "core/update/manifest.hpp"
#include "core/update/update_endpoints.hpp"
#include "support/feed_signer.hpp"

namespace wendloft {
namespace {

const std::string kSha = std::string(64, 'a');
const std::string kSignature = std::string(128, '0');

Manifest sample() { return Manifest{"0.3.3", "WendloftSetup-0.3.3.exe", kSha, 1000, kSignature}; }

TEST(ManifestRead, ObjectAndArrayForms) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"object", test::manifest_json(sample())},
      {"array in key order", R"(["0.3.3","WendloftSetup-0.3.3.exe",")" + kSha + R"(",1000,")" + kSignature + R"("])"},
      {"extra key ignored", R"({"note":[1,{"x":2}],"version":"0.3.3","file":"WendloftSetup-0.3.3.exe","sha256":")" +
                                kSha + R"(","bytes":1000,"signature":")" + kSignature + R"("})"},
      {"white space after", test::manifest_json(sample()) + " \n\t"},
  };
  for (const Case& c : cases) {
    auto manifest = read_manifest(c.text);
    ASSERT_TRUE(manifest) << c.name << ": " << manifest.error().message;
    EXPECT_EQ(manifest->version, "0.3.3") << c.name;
    EXPECT_EQ(manifest->file, "WendloftSetup-0.3.3.exe") << c.name;
    EXPECT_EQ(manifest->sha256, kSha) << c.name;
    EXPECT_EQ(manifest->bytes, 1000u) << c.name;
    EXPECT_EQ(manifest->signature, kSignature) << c.name;
  }
}

TEST(ManifestRead, RefusesWhatIsNotAManifest) {
  const std::string good = test::manifest_json(sample());
  auto with_bytes = [&](std::string literal) {
    std::string text = good;
    text.replace(text.find("1000"), 4, literal);
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"not JSON", "version=0.3.3"},
      {"array of 4", R"(["0.3.3","WendloftSetup-0.3.3.exe",")" + kSha + R"(",1000])"},
      {"array of 6", R"(["0.3.3","WendloftSetup-0.3.3.exe",")" + kSha + R"(",1000,")" + kSignature + R"(",1])"},
      {"repeated key", R"({"version":"0.3.4",)" + good.substr(1)},
      {"missing key", R"({"version":"0.3.3","file":"WendloftSetup-0.3.3.exe","sha256":")" + kSha + R"(","bytes":1000})"},
      {"trailing text", good + "x"},
      {"bytes as a float", with_bytes("1.0")},
      {"negative bytes", with_bytes("-1")},
      {"bytes past 64 bits", with_bytes("18446744073709551616")},
      {"version not text", R"({"version":33,)" + good.substr(good.find("\"file\""))},
      {"a string, not an object", R"("manifest")"},
  };
  for (const Case& c : cases) EXPECT_FALSE(read_manifest(c.text)) << c.name;
}

TEST(ManifestFields, EachRuleInTurn) {
  struct Case {
    const char* name;
    void (*change)(Manifest&);
    bool valid;
  };
  const Case cases[] = {
      {"sample", [](Manifest&) {}, true},
      {"40-character version", [](Manifest& m) { m.version = std::string(40, '1'); }, true},
      {"41-character version", [](Manifest& m) { m.version = std::string(41, '1'); }, false},
      {"empty version", [](Manifest& m) { m.version = ""; }, false},
      {"'+' in version", [](Manifest& m) { m.version = "0.3.3+1"; }, false},
      {"'_' in version", [](Manifest& m) { m.version = "0.3_3"; }, false},
      {"file in another case", [](Manifest& m) { m.file = "wendloftsetup-0.3.3.exe"; }, false},
      {"file of another version", [](Manifest& m) { m.file = "WendloftSetup-0.3.4.exe"; }, false},
      {"sha256 of 63", [](Manifest& m) { m.sha256.pop_back(); }, false},
      {"sha256 of 65", [](Manifest& m) { m.sha256 += 'a'; }, false},
      {"sha256 with g", [](Manifest& m) { m.sha256[10] = 'g'; }, false},
      {"upper-case sha256", [](Manifest& m) { m.sha256 = std::string(64, 'F'); }, true},
      {"bytes 0", [](Manifest& m) { m.bytes = 0; }, false},
      {"bytes 1", [](Manifest& m) { m.bytes = 1; }, true},
      {"bytes 524,288,000", [](Manifest& m) { m.bytes = 524'288'000; }, true},
      {"bytes 524,288,001", [](Manifest& m) { m.bytes = 524'288'001; }, false},
      {"signature of 127", [](Manifest& m) { m.signature.pop_back(); }, false},
      {"signature with z", [](Manifest& m) { m.signature[0] = 'z'; }, false},
  };
  for (const Case& c : cases) {
    Manifest m = sample();
    c.change(m);
    // Version cases keep the file name in step, so only the version rule can fail them.
    if (m.file == sample().file && m.version != sample().version) m.file = "WendloftSetup-" + m.version + ".exe";
    EXPECT_EQ(manifest_fields_valid(m), c.valid) << c.name;
  }
}

TEST(ManifestSignature, SignedMessageKeepsTheFieldsAsGiven) {
  Manifest m = sample();
  m.sha256 = "ABCDEF" + std::string(58, '0');
  m.bytes = 1024;
  EXPECT_EQ(signed_message(m), "wendloft-update windows 0.3.3 WendloftSetup-0.3.3.exe ABCDEF" + std::string(58, '0') +
                                   " 1024");
}

TEST(ManifestSignature, VerifiesOnlyWhatWasSigned) {
  const test::FeedSigner signer;
  const test::FeedSigner other;
  const Manifest good = signer.manifest_for("0.3.3", "installer bytes");
  Manifest upper = good;
  for (char& c : upper.sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  upper = signer.signed_copy(upper);
  Manifest largest = good;
  largest.bytes = MAX_INSTALLER_BYTES;
  largest = signer.signed_copy(largest);

  struct Case {
    const char* name;
    Manifest manifest;
    const Ed25519PublicKey& key;
    bool verified;
  };
  auto changed = [&](auto change) {
    Manifest m = good;
    change(m);
    return m;
  };
  const Case cases[] = {
      {"as signed", good, signer.public_key(), true},
      {"upper-case sha256 signed as given", upper, signer.public_key(), true},
      {"500 MiB", largest, signer.public_key(), true},
      {"signature in upper case", changed([](Manifest& m) {
         for (char& c : m.signature) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
       }),
       signer.public_key(), true},
      {"another key", good, other.public_key(), false},
      {"a sha256 digit changed", changed([](Manifest& m) { m.sha256[0] = m.sha256[0] == '0' ? '1' : '0'; }),
       signer.public_key(), false},
      {"sha256 in another case", changed([&](Manifest& m) { m.sha256 = upper.sha256; }), signer.public_key(), false},
      {"bytes changed", changed([](Manifest& m) { m.bytes += 1; }), signer.public_key(), false},
      {"version and file changed", changed([](Manifest& m) {
         m.version = "0.3.4";
         m.file = "WendloftSetup-0.3.4.exe";
       }),
       signer.public_key(), false},
      {"bad field though signed", signer.signed_copy(changed([](Manifest& m) { m.bytes = 0; })), signer.public_key(),
       false},
  };
  ASSERT_NE(good.sha256, upper.sha256);
  for (const Case& c : cases) EXPECT_EQ(manifest_verified(c.manifest, c.key), c.verified) << c.name;
}

TEST(UpdateEndpoints, BuiltInValuesAreWellFormed) {
  ASSERT_GE(sodium_init(), 0);
  EXPECT_EQ(crypto_core_ed25519_is_valid_point(UPDATE_PUBLIC_KEY.data()), 1)
      << "the built-in key is a point of the curve, not of small order";
  EXPECT_TRUE(UPDATE_BASE_URL.starts_with("https://"));
  EXPECT_TRUE(UPDATE_BASE_URL.ends_with("/updates/"));
  EXPECT_EQ(UPDATE_MANIFEST_URL, std::string(UPDATE_BASE_URL) + "windows.json");
}

}  // namespace
}  // namespace wendloft
