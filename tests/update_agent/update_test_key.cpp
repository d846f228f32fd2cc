// update-test-key SEED_FILE HEADER FEED_FILE BASE_URL FIRST_DELAY_SECONDS: the
// update key pair of this build's update test agent. The seed (random, made
// once per build folder, mode 0600) stays in the build folder for the tests
// that sign its feeds; HEADER gives the agent the key's public half, the feed's
// address and the first wait; FEED_FILE tells the tests the same as JSON.
#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

std::string hex(const unsigned char* bytes, std::size_t size) {
  std::string text(size * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes, size);
  text.pop_back();
  return text;
}

bool read_seed(const std::string& path, unsigned char* seed) {
  std::ifstream file(path);
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  std::size_t length = 0;
  return file && sodium_hex2bin(seed, crypto_sign_SEEDBYTES, text.data(), text.size(), "\n", &length, nullptr) == 0 &&
         length == crypto_sign_SEEDBYTES;
}

bool write_file(const std::string& path, const std::string& text, mode_t mode) {
  const std::string part = path + ".tmp";
  {
    std::ofstream file(part, std::ios::trunc);
    if (!(file << text)) return false;
  }
  ::chmod(part.c_str(), mode);
  // Replaces an earlier build's file on both systems (C's rename does not on Windows).
  std::error_code error;
  std::filesystem::rename(part, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fputs("usage: update-test-key SEED_FILE HEADER FEED_FILE BASE_URL FIRST_DELAY_SECONDS\n", stderr);
    return 2;
  }
  const std::string seed_file = argv[1], header = argv[2], feed_file = argv[3], base = argv[4], delay = argv[5];
  if (sodium_init() < 0) return 1;
  unsigned char seed[crypto_sign_SEEDBYTES];
  if (!read_seed(seed_file, seed)) {
    randombytes_buf(seed, sizeof seed);
    if (!write_file(seed_file, hex(seed, sizeof seed) + "\n", 0600)) {
      std::fprintf(stderr, "update-test-key: cannot write %s\n", seed_file.c_str());
      return 1;
    }
  }
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(public_key, secret_key, seed);
  sodium_memzero(secret_key, sizeof secret_key);
  const std::string key = hex(public_key, sizeof public_key);

  std::ostringstream code;
  code << "#pragma once\n// Made by update-test-key for this build's update test agent.\n"
       << "inline constexpr const char* TEST_UPDATE_BASE_URL = \"" << base << "\";\n"
       << "inline constexpr const char* TEST_UPDATE_PUBLIC_KEY = \"" << key << "\";\n"
       << "inline constexpr int TEST_UPDATE_FIRST_DELAY_SECONDS = " << std::stoi(delay) << ";\n";
  std::ostringstream feed;
  feed << "{\"base\":\"" << base << "\",\"publicKey\":\"" << key << "\",\"seedFile\":\"" << seed_file
       << "\",\"firstDelaySeconds\":" << std::stoi(delay) << "}\n";
  if (!write_file(header, code.str(), 0644) || !write_file(feed_file, feed.str(), 0644)) {
    std::fputs("update-test-key: cannot write its output\n", stderr);
    return 1;
  }
  return 0;
}
