// Sealing with libsodium's secretbox under a per-user key: 32 random bytes in
// a file of mode 0600 under the user's configuration folder, created on first
// use. The entropy is mixed into the key, so other entropy cannot open a blob.
// A blob is the 24-byte nonce followed by the sealed bytes. A key file or key
// folder that other users can read or write is refused, never used or replaced.
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/data_protection.hpp"
#include "platform/environment.hpp"

namespace wendloft::platform {

namespace {

namespace fs = std::filesystem;
using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

using Failure = ProtectionError;

fs::path key_folder() { return user_config_base() / "wendloft"; }
fs::path key_path() { return key_folder() / "seal.key"; }

Failure system_error(const char* what) { return {std::string(what) + ": " + std::strerror(errno)}; }
Failure failure(const char* text) { return {text}; }

// Group or other users may read or write it.
bool open_to_others(mode_t mode) { return (mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0; }

Failure refused(const char* what, mode_t mode) {
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode & 07777));
  return {std::string(what) + " is open to other users (mode " + octal + ")", true};
}

// The key folder, when it exists, must be the user's alone.
std::expected<void, Failure> check_key_folder() {
  struct stat info {};
  if (::stat(key_folder().c_str(), &info) != 0) return {};
  if (open_to_others(info.st_mode)) return std::unexpected(refused("key folder", info.st_mode));
  return {};
}


std::expected<void, Failure> read_exactly(int fd, unsigned char* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, out + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(system_error("read key"));
    if (got == 0) return std::unexpected(failure("key file too short"));
    done += static_cast<std::size_t>(got);
  }
  unsigned char extra = 0;
  if (::read(fd, &extra, 1) != 0) return std::unexpected(failure("key file too long"));
  return {};
}

// The key file's bytes, or nothing when there is no key file.
std::expected<std::optional<Key>, Failure> load_key() {
  if (auto folder = check_key_folder(); !folder) return std::unexpected(folder.error());
  const int fd = ::open(key_path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<Key>{};
    return std::unexpected(system_error("open key"));
  }
  struct stat info {};
  const bool stated = ::fstat(fd, &info) == 0;
  if (!stated || open_to_others(info.st_mode)) {
    const Failure why = stated ? refused("key file", info.st_mode) : system_error("stat key");
    ::close(fd);
    return std::unexpected(why);
  }
  Key key{};
  auto read = read_exactly(fd, key.data(), key.size());
  ::close(fd);
  if (!read) {
    sodium_memzero(key.data(), key.size());
    return std::unexpected(read.error());
  }
  return std::optional<Key>{key};
}

// Writes a fresh key beside the final name and links it in place, so a crash
// never leaves a short key file and two processes agree on one key.
std::expected<Key, Failure> create_key() {
  std::error_code error;
  fs::create_directories(key_folder().parent_path(), error);
  if (::mkdir(key_folder().c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(system_error("key folder"));
  if (auto folder = check_key_folder(); !folder) return std::unexpected(folder.error());
  Key key{};
  randombytes_buf(key.data(), key.size());
  const fs::path temporary = key_folder() / ("seal.key.tmp-" + std::to_string(::getpid()));
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::unexpected(system_error("create key"));
  const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  const int write_errno = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temporary.c_str());
    errno = write_errno;
    return std::unexpected(system_error("write key"));
  }
  const bool linked = ::link(temporary.c_str(), key_path().c_str()) == 0;
  const int link_errno = errno;
  ::unlink(temporary.c_str());
  if (linked) return key;
  sodium_memzero(key.data(), key.size());
  if (link_errno != EEXIST) {
    errno = link_errno;
    return std::unexpected(system_error("link key"));
  }
  // Another process created the key first: use that one.
  auto existing = load_key();
  if (!existing) return std::unexpected(existing.error());
  if (!*existing) return std::unexpected(failure("key file vanished"));
  return **existing;
}

// The sealing key for this entropy: a keyed hash of the entropy under the file key.
Key derive(const Key& file_key, std::string_view entropy) {
  Key key{};
  crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(entropy.data()), entropy.size(),
                     file_key.data(), file_key.size());
  return key;
}

// The key lives in an absolute per-user folder, never in the working folder.
std::expected<void, Failure> start() {
  if (sodium_init() < 0) return std::unexpected(failure("libsodium failed to start"));
  if (!key_folder().is_absolute()) return std::unexpected(failure("no per-user configuration folder"));
  return {};
}

class LinuxDataProtection final : public DataProtection {
 public:
  std::expected<std::string, Failure> protect(std::string_view plaintext, std::string_view entropy) override {
    if (auto ready = start(); !ready) return std::unexpected(ready.error());
    auto loaded = load_key();
    if (!loaded) return std::unexpected(loaded.error());
    Key file_key{};
    if (*loaded) {
      file_key = **loaded;
    } else {
      auto created = create_key();
      if (!created) return std::unexpected(created.error());
      file_key = *created;
    }
    Key key = derive(file_key, entropy);
    sodium_memzero(file_key.data(), file_key.size());
    std::string blob(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plaintext.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plaintext.data()),
                          plaintext.size(), out, key.data());
    sodium_memzero(key.data(), key.size());
    return blob;
  }

  std::expected<std::string, Failure> unprotect(std::string_view blob, std::string_view entropy) override {
    if (auto ready = start(); !ready) return std::unexpected(ready.error());
    if (blob.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
      return std::unexpected(failure("sealed data too short"));
    auto loaded = load_key();
    if (!loaded) return std::unexpected(loaded.error());
    if (!*loaded) return std::unexpected(failure("no key for this user"));
    Key key = derive(**loaded, entropy);
    sodium_memzero(loaded->value().data(), key.size());
    const auto* in = reinterpret_cast<const unsigned char*>(blob.data());
    std::string plaintext(blob.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    const int opened =
        crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plaintext.data()), in + crypto_secretbox_NONCEBYTES,
                                   blob.size() - crypto_secretbox_NONCEBYTES, in, key.data());
    sodium_memzero(key.data(), key.size());
    if (opened != 0) return std::unexpected(failure("sealed data does not open"));
    return plaintext;
  }
};

}  // namespace

DataProtection& system_data_protection() {
  static LinuxDataProtection protection;
  return protection;
}

}  // namespace wendloft::platform
