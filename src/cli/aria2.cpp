#include "cli/aria2.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "web/web_request.h"

namespace quorvel::cli {
namespace {

using nlohmann::json;

// The result of one call, or why there is none.
struct Reply {
  json result{};
  std::optional<Message> error{};
};

// The string at `key` of `object`; empty when there is none or it is not a string.
std::string StringAt(const json& object, std::string_view key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// aria2 sends its numbers as decimal strings; 0 for anything else.
std::int64_t NumberAt(const json& object, std::string_view key) {
  const std::string text = StringAt(object, key);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0 ? value : 0;
}

Reply Call(const Aria2Rpc& rpc, std::string_view method, json params) {
  if (!rpc.secret.empty()) params.insert(params.begin(), "token:" + rpc.secret);
  const json request = {
      {"jsonrpc", "2.0"}, {"id", "quorvel"}, {"method", method}, {"params", std::move(params)}};
  const std::string body = request.dump(-1, ' ', false, json::error_handler_t::replace);

  Bytes postBytes(body.begin(), body.end());
  Text headers("Content-Type: application/json");
  Text ownCookies;  // given, so the platform's cookie store stays out of it
  const Bytes answer =
      WebRequest(rpc.url, 1, Text(), &ownCookies, nullptr, &headers, nullptr, false, &postBytes);
  if (answer.empty()) return {.error = Message{MessageId::kAria2Unreachable}};

  const json reply = json::parse(answer.begin(), answer.end(), nullptr, false);
  if (!reply.is_object()) return {.error = Message{MessageId::kAria2NotJsonRpc}};
  if (const auto error = reply.find("error"); error != reply.end()) {
    const std::string message = StringAt(*error, "message");
    return {.error = message.empty() ? Message{MessageId::kAria2RefusedNoReason}
                                     : Message{MessageId::kAria2Refused, {message}}};
  }
  const auto result = reply.find("result");
  if (result == reply.end()) return {.error = Message{MessageId::kAria2NotJsonRpc}};
  return {.result = *result};
}

}  // namespace

Aria2Added AddUri(const Aria2Rpc& rpc, const std::string& uri,
                  const std::vector<std::pair<std::string, std::string>>& options) {
  json object = json::object();
  for (const auto& [name, value] : options) {
    if (name == "header") {
      object[name].push_back(value);
    } else {
      object[name] = value;
    }
  }
  Reply reply = Call(rpc, "aria2.addUri", json::array({json::array({uri}), object}));
  if (reply.error) return {.error = std::move(reply.error)};
  if (!reply.result.is_string() || reply.result.get<std::string>().empty()) {
    return {.error = Message{MessageId::kAria2NoGid}};
  }
  return {.gid = reply.result.get<std::string>()};
}

bool Aria2Status::failedRemotely() const {
  // aria2's exit codes: 9 not enough disk space, 10 a piece length other than the control
  // file's, 11 the same file downloading already, 13 the file exists, 14 renaming failed, 15 to
  // 17 opening, creating or writing the file, 18 creating its folder, 32 the checksum.
  constexpr std::string_view kLocal[] = {"9", "10", "11", "13", "14", "15", "16", "17", "18", "32"};
  return status == "error" &&
         std::find(std::begin(kLocal), std::end(kLocal), errorCode) == std::end(kLocal);
}

Aria2Status TellStatus(const Aria2Rpc& rpc, const std::string& gid) {
  const json keys = {"status", "totalLength", "completedLength",
                     "files",  "errorCode",   "errorMessage"};
  Reply reply = Call(rpc, "aria2.tellStatus", json::array({gid, keys}));
  if (reply.error) return {.error = std::move(reply.error)};
  const json& result = reply.result;
  Aria2Status status{
      .status = StringAt(result, "status"),
      .totalLength = NumberAt(result, "totalLength"),
      .completedLength = NumberAt(result, "completedLength"),
      .errorCode = StringAt(result, "errorCode"),
      .errorMessage = StringAt(result, "errorMessage"),
  };
  if (status.status.empty()) status.error = Message{MessageId::kAria2NoStatus};
  if (const auto files = result.find("files");  // end() unless the result is an object
      files != result.end() && files->is_array() && !files->empty()) {
    status.path = StringAt(files->front(), "path");
  }
  return status;
}

}  // namespace quorvel::cli
