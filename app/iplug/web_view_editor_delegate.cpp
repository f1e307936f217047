/*
 * Bridges the web page and the editor delegate. Messages from the page arrive as JSON text, are
 * parsed, and are dispatched by their "msg" field to the matching editor call; outgoing parameter
 * lists, tagged data and MIDI become script calls (SAMFD, SMMFD) run through EvaluateJavaScript.
 * The member helpers each read one field with a fixed type and range and give nothing when it is
 * absent or of the wrong type, so a malformed message is dropped, not half applied. The window
 * opens the view, the init function runs, and each finished load sends the parameter list before
 * the editor-opened hook.
 */
#include "app/iplug/web_view_editor_delegate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/iplug/base64.h"
#include "app/iplug/param.h"
#include "instance/json_text.h"

namespace iplug {

namespace {

// Null when the key is absent; the pointer stays valid only while object does.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A number (cut toward zero) or a boolean, as a double; nothing for any other type.
std::optional<double> integerMember(const nlohmann::json& object, const char* key) {
    const nlohmann::json* m = member(object, key);
    if (!m) return std::nullopt;
    if (m->is_boolean()) return m->get<bool>() ? 1.0 : 0.0;
    if (!m->is_number()) return std::nullopt;
    // Cuts toward zero, e.g. 2.9 gives 2 and -2.9 gives -2.
    const double x = std::trunc(m->get<double>());
    // An overflowing number parses as infinity, which no range check would catch.
    if (!std::isfinite(x)) return std::nullopt;
    return x;
}

// Integers the page may send out of all proportion are held to int's range.
std::optional<int> intMember(const nlohmann::json& object, const char* key) {
    const auto x = integerMember(object, key);
    if (!x) return std::nullopt;
    // Clamping in double first means the cast only ever sees values in int's range, e.g. 1e12
    // becomes 2147483647.
    return static_cast<int>(std::clamp(*x, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

std::optional<double> numberMember(const nlohmann::json& object, const char* key) {
    const nlohmann::json* m = member(object, key);
    if (!m) return std::nullopt;
    if (m->is_boolean()) return m->get<bool>() ? 1.0 : 0.0;
    if (!m->is_number()) return std::nullopt;
    const double x = m->get<double>();
    // Unlike integerMember the value is not truncated and infinities pass; only NaN is refused.
    if (std::isnan(x)) return std::nullopt;
    return x;
}

// The low 8 bits of the integer, negative integers in two's complement.
std::optional<uint8_t> byteMember(const nlohmann::json& object, const char* key) {
    const nlohmann::json* m = member(object, key);
    if (!m) return std::nullopt;
    if (m->is_boolean()) return static_cast<uint8_t>(m->get<bool>() ? 1 : 0);
    // Keeps the low byte, e.g. 300 gives 44.
    if (m->is_number_unsigned()) return static_cast<uint8_t>(m->get<uint64_t>() & 0xFF);
    // -1 converts to all ones in uint64_t, so it gives 255.
    if (m->is_number_integer()) return static_cast<uint8_t>(static_cast<uint64_t>(m->get<int64_t>()) & 0xFF);
    if (m->is_number_float()) {
        const double x = m->get<double>();
        if (!std::isfinite(x)) return std::nullopt;
        // fmod is exact, and keeps a value far outside any integer type in reach.
        double low = std::fmod(std::trunc(x), 256.0);
        if (low < 0) low += 256.0;
        return static_cast<uint8_t>(low);
    }
    return std::nullopt;
}

std::optional<bool> boolMember(const nlohmann::json& object, const char* key) {
    const nlohmann::json* m = member(object, key);
    // Only a JSON true or false counts; 0 and 1 are not accepted as flags.
    if (!m || !m->is_boolean()) return std::nullopt;
    return m->get<bool>();
}

const std::string* stringMember(const nlohmann::json& object, const char* key) {
    const nlohmann::json* m = member(object, key);
    if (!m || !m->is_string()) return nullptr;
    // Points into object, so it is valid only while the parsed message lives.
    return &m->get_ref<const std::string&>();
}

}  // namespace

// The web view serves as the editor's window; the returned GtkWidget is what the host embeds.
void* WebViewEditorDelegate::OpenWindow(void* pParent) { return OpenWebView(pParent); }

void WebViewEditorDelegate::CloseWindow() { CloseWebView(); }

void WebViewEditorDelegate::Resize(int width, int height) {
    // The web view fills the host window's client area, so sizing the window
    // sizes the view.
    EditorResize(width, height);
}

void WebViewEditorDelegate::OnWebViewCreated() {
    // Runs for every newly created view, including one made after a close and reopen.
    if (editorInitFunc) editorInitFunc();
}

nlohmann::json WebViewEditorDelegate::ParameterList() const {
    nlohmann::json list = {{"id", "params"}, {"params", nlohmann::json::array()}};
    nlohmann::json& params = list["params"];
    // Absent parameters and descriptions that do not parse to an object are skipped, so the list
    // can be shorter than NParams().
    for (int i = 0; i < NParams(); ++i) {
        const IParam* param = GetParam(i);
        if (!param) continue;
        nlohmann::json description = corvalune::parseJson(param->GetJSON(i));
        if (description.is_object()) params.push_back(std::move(description));
    }
    return list;
}

void WebViewEditorDelegate::OnPageLoaded() {
    // The parameter list reaches the page before anything that OnEditorOpened sends.
    SendJsonToPage(ParameterList());
    OnEditorOpened();
}

void WebViewEditorDelegate::SendArbitraryMsgToPage(int msgTag, int dataSize, const void* data) {
    // E.g. tag 5 with the bytes "abc" gives SAMFD(5, 5, 'YWJj'): four base64 characters plus one;
    // base64 has no quote characters, so it needs no escaping inside the quotes.
    std::string script = "SAMFD(" + std::to_string(msgTag) + ", ";
    if (dataSize > 0 && data) {
        const std::string base64 = Base64Encode(data, static_cast<size_t>(dataSize));
        script += std::to_string(base64.size() + 1) + ", '" + base64 + "')";
    } else {
        script += "0, '')";
    }
    EvaluateJavaScript(script);
}

void WebViewEditorDelegate::SendJsonToPage(const nlohmann::json& value) {
    const std::string text = corvalune::dumpJson(value);
    // The JSON text goes as raw bytes under tag -1, so the page receives it base64-encoded like
    // any tagged data.
    SendArbitraryMsgToPage(-1, static_cast<int>(text.size()), text.data());
}

void WebViewEditorDelegate::SendMidiMsgToPage(const IMidiMsg& msg) {
    // Bytes are written as decimal numbers, e.g. a note-on 0x90, 60, 100 becomes SMMFD(144, 60,
    // 100).
    EvaluateJavaScript("SMMFD(" + std::to_string(msg.status) + ", " + std::to_string(msg.data1) + ", " +
                       std::to_string(msg.data2) + ")");
}

void WebViewEditorDelegate::OnMessageFromWebView(const char* json) {
    if (!json) return;
    const nlohmann::json message = corvalune::parseJson(json);
    // Anything other than a JSON object with a string "msg" is dropped.
    if (!message.is_object()) return;
    const std::string* msg = stringMember(message, "msg");
    if (!msg) return;

    // A missing, non-numeric or out-of-range index gives nothing; a fractional one is cut, so 2.7
    // addresses parameter 2.
    const auto paramIndex = [&]() -> std::optional<int> {
        const auto idx = integerMember(message, "paramIdx");
        if (!idx || *idx < 0 || *idx >= NParams()) return std::nullopt;
        return static_cast<int>(*idx);
    };

    if (*msg == "SPVFUI") {
        const auto idx = paramIndex();
        const auto value = numberMember(message, "value");
        // Needs both a valid index and a non-NaN value; the value goes on as the page sent it.
        if (idx && value) SendParameterValueFromUI(*idx, *value);
    } else if (*msg == "BPCFUI") {
        if (const auto idx = paramIndex()) BeginInformHostOfParamChangeFromUI(*idx);
    } else if (*msg == "EPCFUI") {
        if (const auto idx = paramIndex()) EndInformHostOfParamChangeFromUI(*idx);
    } else if (*msg == "SAMFUI") {
        const auto msgTag = intMember(message, "msgTag");
        const auto ctrlTag = intMember(message, "ctrlTag");
        if (!msgTag || !ctrlTag) return;
        std::vector<uint8_t> data;
        // An absent or non-string "data" is passed on as size 0 with a null pointer.
        if (const std::string* text = stringMember(message, "data")) data = Base64Decode(*text);
        OnMessage(*msgTag, *ctrlTag, static_cast<int>(data.size()), data.empty() ? nullptr : data.data());
    } else if (*msg == "SMMFUI") {
        const auto status = byteMember(message, "statusByte");
        const auto data1 = byteMember(message, "dataByte1");
        const auto data2 = byteMember(message, "dataByte2");
        if (!status || !data1 || !data2) return;
        // Each byte keeps only its low 8 bits, so a status of 400 arrives as 144.
        SendMidiMsgFromUI(IMidiMsg{0, *status, *data1, *data2});
    } else if (*msg == "SKPFUI") {
        const auto keyCode = intMember(message, "keyCode");
        const std::string* utf8 = stringMember(message, "utf8");
        const auto shift = boolMember(message, "S");
        const auto control = boolMember(message, "C");
        const auto alt = boolMember(message, "A");
        const auto isUp = boolMember(message, "isUp");
        // A message missing any field, or with a field of the wrong type, is dropped.
        if (!keyCode || !utf8 || !shift || !control || !alt || !isUp) return;
        IKeyPress key;
        // At most four bytes, which is one UTF-8 character; a longer text is cut
        // between characters.
        size_t n = std::min<size_t>(utf8->size(), sizeof key.utf8 - 1);
        while (n > 0 && n < utf8->size() && (static_cast<unsigned char>((*utf8)[n]) & 0xC0) == 0x80) --n;
        // E.g. "ab€" is five bytes: n starts at 4, backs off over the two continuation bytes of
        // "€" to 2, and only "ab" is copied.
        std::memcpy(key.utf8, utf8->data(), n);
        key.vk = *keyCode;
        key.S = *shift;
        key.C = *control;
        key.A = *alt;
        // The page's keyup listener sends isUp true and its keydown listener false.
        if (*isUp) OnKeyUp(key);
        else OnKeyDown(key);
    }
}

}  // namespace iplug
