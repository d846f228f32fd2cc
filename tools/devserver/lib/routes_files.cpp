// Files the server hands out: the detection tuning, image models and the update feed.
#include <array>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "core/crypto/digest.hpp"
#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "devserver/lib/routes.hpp"

namespace wendloft::devserver {
namespace {

using json::Value;
namespace fs = std::filesystem;

constexpr std::size_t kChunkBytes = 65'536;

std::optional<std::string> read_whole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool is_download_name(const std::string& name) {
  static const std::regex kName("[A-Za-z0-9_-][A-Za-z0-9._-]{0,119}");
  return std::regex_match(name, kName);
}

struct ModelEntry {
  std::string name;
  std::string version;
  std::string file;
};

std::expected<ModelEntry, json::Error> read_model_entry(const Value& v) {
  static constexpr std::array<std::string_view, 3> kFields{"name", "version", "file"};
  ModelEntry entry;
  json::Record record(v, "model", kFields);
  record.required(0, entry.name).required(1, entry.version).required(2, entry.file);
  return record.finish(std::move(entry));
}

// The size and SHA-256 (lower-case hex) of a file, read in blocks.
std::optional<std::pair<std::uint64_t, std::string>> measure(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  Sha256Stream digest;
  std::uint64_t total = 0;
  std::string block(1 << 20, '\0');
  while (file) {
    file.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(file.gcount());
    digest.update(std::string_view(block.data(), got));
    total += got;
  }
  return std::pair{total, digest_hex(digest.finish())};
}

}  // namespace

void add_file_routes(httplib::Server& server, Context& context) {
  Store& store = context.store;
  const fs::path folder = store.folder();

  server.Get("/v1/config", [&store, folder](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(store.mutex);
      if (!authenticate(store, req, res)) return;
    }
    if (!req.has_param("client")) {
      reply_error(res, 400, "invalid");
      return;
    }
    auto tuning = req.get_param_value("client") == "windows" ? read_whole(folder / "tuning.json") : std::nullopt;
    if (!tuning) {
      reply_error(res, 404, "not_found");
      return;
    }
    res.set_content(*tuning, "application/json");
  });

  server.Get("/v1/model", [&store, folder](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(store.mutex);
      if (!authenticate(store, req, res)) return;
    }
    const std::string slot = req.get_param_value("slot");
    auto manifest_text = read_whole(folder / "models" / "manifest.json");
    auto manifest = manifest_text ? json::parse(*manifest_text) : std::unexpected(json::Error{"no manifest"});
    const Value* entry_value = manifest ? manifest->find(slot) : nullptr;
    auto entry = entry_value ? read_model_entry(*entry_value) : std::unexpected(json::Error{"no entry"});
    if (!entry || !is_download_name(entry->file)) {
      reply_error(res, 404, "not_found");
      return;
    }
    auto measured = measure(folder / "models" / entry->file);
    if (!measured) {
      reply_error(res, 404, "not_found");
      return;
    }
    reply_json(res, 200,
               Value::object()
                   .set("name", Value::from_string(entry->name))
                   .set("version", Value::from_string(entry->version))
                   .set("url", Value::from_string("/v1/model/" + entry->file))
                   .set("sha256", Value::from_string(measured->second))
                   .set("bytes", Value::from_uint(measured->first)));
  });

  server.Get("/v1/model/([^/]+)", [&store, folder](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(store.mutex);
      if (!authenticate(store, req, res)) return;
    }
    const std::string name = req.matches[1].str();
    std::error_code error;
    const fs::path path = folder / "models" / name;
    if (!is_download_name(name) || name == "manifest.json" || !fs::is_regular_file(path, error)) {
      reply_error(res, 404, "not_found");
      return;
    }
    const auto size = fs::file_size(path, error);
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    if (error || !*file) {
      reply_error(res, 404, "not_found");
      return;
    }
    res.set_content_provider(static_cast<std::size_t>(size), "application/octet-stream",
                             [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               std::string chunk(std::min(length, kChunkBytes), '\0');
                               file->seekg(static_cast<std::streamoff>(offset));
                               file->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                               const auto got = static_cast<std::size_t>(file->gcount());
                               if (got == 0) return false;
                               return sink.write(chunk.data(), got);
                             });
  });

  std::error_code error;
  fs::create_directories(folder / "updates", error);
  server.set_mount_point("/updates", (folder / "updates").string());
}

}  // namespace wendloft::devserver
