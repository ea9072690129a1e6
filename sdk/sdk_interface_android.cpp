/*
 * Carries game requests to the Android activity and turns the text it sends back into calls on a
 * receiver. A request goes out as a message number plus one text, or as a direct query, through
 * the activity reference that the constructor fetches once; an object built without an activity
 * stays without one. On the way back, Receive has Read check the whole envelope before it picks an
 * entry point, so a rejected message never reaches the receiver. The two directions share no
 * state: reading is static and needs no activity.
 */
#include "sdk/sdk_interface_android.h"

#include <charconv>
#include <limits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/platform/native/log_text.h"
#include "sdk/vexa_sdk_callback.h"

namespace {

using nlohmann::json;
using engine::native::Arg;
using engine::native::LogText;
using engine::native::NativeError;

constexpr std::string_view kActivityMethod = "ReciveMessageFromGame";

// A decimal int32 written as a JSON integer or as a string of decimal digits.
std::optional<std::int32_t> DecimalInt(const json& value) {
  constexpr auto lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  // The unsigned case comes first because the JSON library also reports unsigned numbers as
  // integers. Read as a signed 64-bit value, 18446744073709551615 would become -1 and pass the
  // range check below; here it is above 2147483647 and is refused.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(hi)) return std::nullopt;
    return static_cast<std::int32_t>(n);
  }
  // From parsed text only negative numbers get here, as the parser stores the others as unsigned.
  // A number such as 7.0 is a floating value and falls through to the refusal at the end.
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n < lo || n > hi) return std::nullopt;
    return static_cast<std::int32_t>(n);
  }
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    std::int32_t n = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and takes no plus sign, and the check on where it stopped refuses
    // trailing text: "12" gives 12, "-5" gives -5, "12a" stops at the a and gives nothing. A value
    // beyond 32 bits comes back as a failure.
    auto [stop, failure] = std::from_chars(text.data(), end, n);
    if (text.empty() || failure != std::errc() || stop != end) return std::nullopt;
    return n;
  }
  return std::nullopt;
}

// "true" or "false" in any letter case.
std::optional<bool> Word(std::string_view text) {
  const auto is = [text](std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      // Only text is lowered, so the word it is compared with has to be lower case. Just A to Z
      // are mapped, whatever the locale; other bytes have to match as they are.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[i]) return false;
    }
    return true;
  };
  if (is("true")) return true;
  if (is("false")) return false;
  return std::nullopt;
}

// A status report's member: absent is an error, null keeps the field's default.
bool ReadText(const json& report, const char* name, std::string& field, std::string& error) {
  auto member = report.find(name);
  // The comma expression stores the reason and then yields false. The field is written only in the
  // last step, so a failure leaves it as it was.
  if (member == report.end()) return error = std::string("report without \"") + name + "\"", false;
  if (member->is_null()) return true;
  if (!member->is_string()) return error = std::string("report member \"") + name + "\" is not a string", false;
  field = member->get<std::string>();
  return true;
}

// Treats absent and null members as ReadText does, and through DecimalInt also takes a quoted "3"
// as 3. A boolean, a fraction or a number outside 32 bits is an error.
bool ReadInt(const json& report, const char* name, std::int32_t& field, std::string& error) {
  auto member = report.find(name);
  if (member == report.end()) return error = std::string("report without \"") + name + "\"", false;
  if (member->is_null()) return true;
  std::optional<std::int32_t> n = DecimalInt(*member);
  if (!n) return error = std::string("report member \"") + name + "\" is not a decimal integer", false;
  field = *n;
  return true;
}

}  // namespace

// ---- The activity -------------------------------------------------------------------------

SDKInterfaceAndroid::SDKInterfaceAndroid() : SDKInterfaceAndroid(engine::native::Current()) {}

// A null side and a failed lookup both leave jo null, which each request checks before use. After
// a failed lookup the log holds the native error and then the warning as well.
SDKInterfaceAndroid::SDKInterfaceAndroid(engine::native::Side* side) {
  try {
    if (side) jo = side->StaticObject(engine::native::kPlayerClass, engine::native::kCurrentActivity);
  } catch (const NativeError& e) {
    engine::Log::Error("Android activity: " + LogText(e.what()));
  }
  if (!jo) engine::Log::Warning("Android activity: none is running; SDK requests are lost");
}

// Common path of the numbered requests. True means only that the call came back without a
// NativeError; what the activity did with the message is not known here.
bool SDKInterfaceAndroid::SendMessageToAndroid(int Type, const std::string& msg) {
  if (!jo) return false;
  try {
    jo->Call(kActivityMethod, std::vector<Arg>{std::int32_t{Type}, msg});
    return true;
  } catch (const NativeError& e) {
    engine::Log::Error("ReciveMessageFromGame(" + std::to_string(Type) + "): " + LogText(e.what()));
    return false;
  }
}

// The query text is both the name of the method called and the prefix of the error line. A false
// answer may be the activity's own or stand for a failed query.
bool SDKInterfaceAndroid::Flag(std::string_view query) {
  if (!jo) return false;
  try {
    return jo->CallBool(query);
  } catch (const NativeError& e) {
    engine::Log::Error(std::string(query) + ": " + LogText(e.what()));
    return false;
  }
}

// A result of 0 may likewise be a real answer or a failed query; callers cannot tell the two
// apart.
int SDKInterfaceAndroid::requestChannelValue() {
  if (!jo) return 0;
  try {
    return jo->CallInt("requestChannelValue");
  } catch (const NativeError& e) {
    engine::Log::Error("requestChannelValue: " + LogText(e.what()));
    return 0;
  }
}

void SDKInterfaceAndroid::Login() { SendMessageToAndroid(SendAndroid::Login, ""); }
void SDKInterfaceAndroid::Logout() { SendMessageToAndroid(SendAndroid::onLogout, ""); }
void SDKInterfaceAndroid::ShowBanner(const std::string& msg) { SendMessageToAndroid(SendAndroid::BannerAD, msg); }
void SDKInterfaceAndroid::HideBanner() { SendMessageToAndroid(SendAndroid::HideBanner, ""); }
void SDKInterfaceAndroid::ShowSplash() { SendMessageToAndroid(SendAndroid::ShowSplash, ""); }
void SDKInterfaceAndroid::ShowInters() { SendMessageToAndroid(SendAndroid::ShowInterVideo, ""); }
// The result tells whether the request went out, not whether the video was watched; the outcome
// comes later, as an onResult message through Receive.
bool SDKInterfaceAndroid::ShowReward() { return SendMessageToAndroid(SendAndroid::ShowRewardedVideo, ""); }
void SDKInterfaceAndroid::Exit() { SendMessageToAndroid(SendAndroid::Exit, ""); }
void SDKInterfaceAndroid::queryGameData(const std::string& Url) { SendMessageToAndroid(SendAndroid::queryGameData, Url); }
void SDKInterfaceAndroid::Openforum() { SendMessageToAndroid(SendAndroid::OpenMoment, ""); }
bool SDKInterfaceAndroid::getBigNativeFlag() { return Flag("getBigNativeFlag"); }
bool SDKInterfaceAndroid::getIntersFlag() { return Flag("getIntersFlag"); }
bool SDKInterfaceAndroid::getVideoFlag() { return Flag("getVideoFlag"); }
void SDKInterfaceAndroid::showBigNative() { SendMessageToAndroid(SendAndroid::showBigNative, ""); }
void SDKInterfaceAndroid::hideBigNative() { SendMessageToAndroid(SendAndroid::hideBigNative, ""); }
void SDKInterfaceAndroid::checkBigNative() { SendMessageToAndroid(SendAndroid::checkBigNative, ""); }
void SDKInterfaceAndroid::OpenMoreGame() { SendMessageToAndroid(SendAndroid::OpenMoreGame, ""); }
bool SDKInterfaceAndroid::isSupportExit() { return Flag("isSupportExit"); }
void SDKInterfaceAndroid::UmCustomEvent(const std::string& eventName) {
  SendMessageToAndroid(SendAndroid::UmCustomEvent, eventName);
}
bool SDKInterfaceAndroid::getNativeIntersFlag() { return Flag("getNativeIntersFlag"); }
void SDKInterfaceAndroid::showNativeInters() { SendMessageToAndroid(SendAndroid::showNativeInters, ""); }
void SDKInterfaceAndroid::switchAccount() { SendMessageToAndroid(SendAndroid::switchAccount, ""); }
void SDKInterfaceAndroid::setVibrator(int vibratorTime) {
  SendMessageToAndroid(SendAndroid::setVibrator, std::to_string(vibratorTime));
}
void SDKInterfaceAndroid::UmRegisterEvent(const std::string& eventName) {
  SendMessageToAndroid(SendAndroid::UmRegisterEvent, eventName);
}
// The two-part event goes out under the one-part event's number.
void SDKInterfaceAndroid::UmCustomEvents(const std::string& eventName, const std::string& str) {
  SendMessageToAndroid(SendAndroid::UmCustomEvent, eventName + " " + str);
}
void SDKInterfaceAndroid::setGameArchive(const std::string& GameArchiveVersion, const std::string& data) {
  // Version "2" with data "abc" goes out as "2_abc".
  SendMessageToAndroid(SendAndroid::setGameArchive, GameArchiveVersion + "_" + data);
}
void SDKInterfaceAndroid::getGameArchive(const std::string& GameArchiveVersion) {
  SendMessageToAndroid(SendAndroid::getGameArchive, GameArchiveVersion);
}
void SDKInterfaceAndroid::ClearGameArchive(const std::string& gameArchiveVersion) {
  SendMessageToAndroid(SendAndroid::ClearGameArchive, gameArchiveVersion);
}
bool SDKInterfaceAndroid::getHiddenVideoFlag() { return Flag("getHiddenVideoFlag"); }
void SDKInterfaceAndroid::ShowHiddenVideo() { SendMessageToAndroid(SendAndroid::showHiddenVideo, ""); }
void SDKInterfaceAndroid::ShowFloatIcon(float posx, float posy) {
  // Keys keep the order in which they are added. Positions 0.5 and 0.25 go out as
  // {"PosX":0.5,"PosY":0.25}; a NaN or infinite position is written as null.
  nlohmann::ordered_json position;
  position["PosX"] = static_cast<double>(posx);
  position["PosY"] = static_cast<double>(posy);
  SendMessageToAndroid(SendAndroid::ShowFloatIcon, position.dump());
}
void SDKInterfaceAndroid::HideFloatIcon() { SendMessageToAndroid(SendAndroid::HideFloatIcon, ""); }
void SDKInterfaceAndroid::CentermutualPush(int valueType) {
  SendMessageToAndroid(SendAndroid::CentermutualPush, std::to_string(valueType));
}
void SDKInterfaceAndroid::getBlockedWords(const std::string& words) {
  SendMessageToAndroid(SendAndroid::getBlockedWords, words);
}

// ---- Results ------------------------------------------------------------------------------

std::optional<SDKInterfaceAndroid::Incoming> SDKInterfaceAndroid::Read(std::string_view data, std::string& error) {
  // With exceptions turned off, malformed text yields a discarded value, which is not an object,
  // so broken JSON and JSON of another kind leave by the same check.
  const json envelope = json::parse(data.begin(), data.end(), nullptr, false);
  if (!envelope.is_object()) return error = "not a JSON object", std::nullopt;
  auto type = envelope.find("type");
  auto msg = envelope.find("msg");
  if (type == envelope.end()) return error = "no \"type\"", std::nullopt;
  if (msg == envelope.end()) return error = "no \"msg\"", std::nullopt;
  std::optional<std::int32_t> number = DecimalInt(*type);
  if (!number) return error = "\"type\" is not a decimal integer", std::nullopt;
  // Null is let through and becomes an empty text; the two types decoded further down then refuse
  // it, the others pass it on.
  if (!msg->is_string() && !msg->is_null()) return error = "\"msg\" is not a string", std::nullopt;

  Incoming in;
  in.type = *number;
  if (msg->is_string()) in.msg = msg->get<std::string>();

  if (in.type == FromAndroid::OnSelectResult) {
    // Splits at the first underscore: "True_false" is cut at 4 and gives reqSuccess true and
    // isContain false. In "true_false_x" the second part is "false_x", which is neither word, so
    // the whole message is refused.
    const std::size_t cut = in.msg.find('_');
    if (cut == std::string::npos) return error = "blocked-words result without \"_\"", std::nullopt;
    std::optional<bool> first = Word(std::string_view(in.msg).substr(0, cut));
    std::optional<bool> second = Word(std::string_view(in.msg).substr(cut + 1));
    if (!first || !second) return error = "blocked-words result is not true or false", std::nullopt;
    in.reqSuccess = *first;
    in.isContain = *second;
  } else if (in.type == FromAndroid::onAdResult) {
    // The report is JSON text inside the envelope's string, so it has to be parsed a second time.
    const json report = json::parse(in.msg, nullptr, false);
    if (!report.is_object()) return error = "advert report is not a JSON object", std::nullopt;
    in.ad.platform = "android";
    // Stops at the first member that fails, with error naming it, and the partly filled Incoming
    // is discarded. The report's "error" member lands in ad.msg, apart from the envelope's own
    // msg.
    if (!ReadText(report, "adCode", in.ad.adCode, error) || !ReadInt(report, "adSource", in.ad.adSource, error) ||
        !ReadInt(report, "adType", in.ad.adType, error) || !ReadInt(report, "adStatus", in.ad.adStatus, error) ||
        !ReadText(report, "error", in.ad.msg, error))
      return std::nullopt;
  }
  return in;
}

void SDKInterfaceAndroid::Receive(VexaSDKCallback& receiver, std::string_view data) {
  std::string error;
  std::optional<Incoming> in = Read(data, error);
  if (!in) {
    engine::Log::Warning("recieveMessageFromAndroid dropped (" + error + "): " + LogText(data));
    return;
  }
  // Read accepts any 32-bit type, so an unlisted number gets this far and ends in the default case
  // without a log line.
  switch (in->type) {
    case FromAndroid::InitSDKSuccessful:
      engine::Log::Info("InitSDK调用成功");
      receiver.OnInitSDKSuccessful();
      break;
    case FromAndroid::InitSDKFail:
      engine::Log::Info("InitSDK调用失败");
      receiver.OnInitSDKFail();
      break;
    case FromAndroid::LoginSuccess:
      engine::Log::Info("Login调用成功");
      receiver.OnLoginSuccess();
      break;
    case FromAndroid::LoginFail:
      engine::Log::Info("Login调用失败");
      receiver.OnLoginFail();
      break;
    case FromAndroid::onResult:
      // Both entry points get the same text, the reward one first; nothing here sorts out which
      // kind of advert has ended.
      receiver.OnRewardVideo(in->msg);
      receiver.OnItersClose(in->msg);
      break;
    case FromAndroid::onResourceResult: receiver.OnResourceResult(in->msg); break;
    case FromAndroid::LogOut: receiver.OnLoginOut(); break;
    case FromAndroid::onSwitchAccount: receiver.OnSwitchAccount(); break;
    case FromAndroid::getGameArchive:
      engine::Log::Info("msg::::::::::存档" + LogText(in->msg));
      receiver.OnGetGameArchiveSuccessful(in->msg);
      break;
    case FromAndroid::OnSelectResult: receiver.OnBlockedWordsResult(in->reqSuccess, in->isContain); break;
    case FromAndroid::onAdResult:
      engine::Log::Info("VexaSDK==========广告回调==========msg:" + LogText(in->msg));
      receiver.OnAdStatusResult(in->ad);
      break;
    default: break;  // Exit (4) and numbers the game does not know
  }
}
