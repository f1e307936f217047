/*
 * Implements the parameter. The Init family fills range, flags, shape and fixed texts and stores
 * the constrained default. Set and SetNormalized send every write through Constrain. ToNormalized
 * and FromNormalized map between plain values and 0..1 through the power curve, as inverses of
 * each other. GetDisplayType and GetJSON describe the parameter to the page.
 */
#include "app/iplug/param.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "instance/json_text.h"

namespace iplug {

void CopyParamText(char* field, const char* src) {
    size_t n = src ? std::strlen(src) : 0;
    // Example: for a 40-byte text, n starts at 31; if src[31] is a continuation byte, the
    // character it belongs to would be split, so n steps back to that character's first byte.
    if (n > static_cast<size_t>(kMaxParamTextLength)) {
        n = kMaxParamTextLength;
        // Step back over continuation bytes so the cut falls between characters.
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
    }
    if (n > 0) std::memcpy(field, src, n);
    // The field must hold kMaxParamTextLength + 1 bytes; the zero always lands inside it.
    field[n] = '\0';
}

void IParam::Init(EParamType newType, const char* newName, double newDefault, double newMin, double newMax,
                  double newStep, const char* newLabel, int newFlags, const char* newGroup, Shape newShape,
                  EParamUnit newUnit) {
    type = newType;
    CopyParamText(name, newName);
    CopyParamText(label, newLabel);
    CopyParamText(group, newGroup);
    minValue = newMin;
    // A max below min collapses the range to the single value min, for which ToNormalized returns
    // 0.
    maxValue = std::max(newMin, newMax);
    step = newStep;
    flags = newFlags;
    shape = newShape;
    unit = newUnit;
    // The default is kept as given; SetToDefault constrains it again through Set.
    defaultValue = newDefault;
    // Re-initialising drops texts attached by an earlier Init; InitBool attaches its own
    // afterwards.
    displayTexts.clear();
    // For a stepped parameter the default snaps: default 0.7 with step 0.5 gives round(1.4) * 0.5
    // = 0.5.
    value.store(Constrain(newDefault));
}

void IParam::InitBool(const char* newName, bool defaultOn, const char* newLabel, int newFlags, const char* newGroup,
                      const char* offText, const char* onText) {
    // Step 1 with kFlagStepped rounds any value to 0 or 1; for example 0.6 becomes 1.
    Init(kTypeBool, newName, defaultOn ? 1.0 : 0.0, 0.0, 1.0, 1.0, newLabel, newFlags | kFlagStepped, newGroup,
         Shape::Linear(), kUnitCustom);
    SetDisplayText(0.0, offText);
    SetDisplayText(1.0, onText);
}

// With nEnums 4 the range is 0..3; a default index outside it is clamped by Init's Constrain.
void IParam::InitEnum(const char* newName, int defaultIndex, int nEnums, const char* newLabel, int newFlags,
                      const char* newGroup) {
    // An enumeration without items still keeps a range of one value.
    Init(kTypeEnum, newName, defaultIndex, 0.0, std::max(0, nEnums - 1), 1.0, newLabel, newFlags | kFlagStepped,
         newGroup, Shape::Linear(), kUnitCustom);
}

void IParam::InitDouble(const char* newName, double newDefault, double newMin, double newMax, double newStep,
                        const char* newLabel, int newFlags, const char* newGroup, Shape newShape, EParamUnit newUnit) {
    Init(kTypeDouble, newName, newDefault, newMin, newMax, newStep, newLabel, newFlags, newGroup, newShape, newUnit);
}

void IParam::SetDisplayText(double textValue, const char* text) {
    for (DisplayText& entry : displayTexts) {
        // Exact floating comparison: only the identical value matches, so 1.0 and 0.9999 make
        // separate entries.
        if (entry.value == textValue) {
            CopyParamText(entry.text, text);
            return;
        }
    }
    DisplayText entry{textValue, {}};
    CopyParamText(entry.text, text);
    displayTexts.push_back(entry);
}

const char* IParam::GetDisplayText(double textValue) const {
    for (const DisplayText& entry : displayTexts)
        if (entry.value == textValue) return entry.text;
    return nullptr;
}

// Example: step 0.25 and plain 0.6 give round(2.4) = 2, so 0.5, which is then clamped. A step of
// zero or less skips snapping.
double IParam::Constrain(double plain) const {
    // Halves round away from zero, as std::round does.
    if (Stepped() && step > 0.0) plain = std::round(plain / step) * step;
    return std::clamp(plain, minValue, maxValue);
}

void IParam::Set(double plain) {
    // A NaN would pass every clamp and reach the engine.
    if (std::isnan(plain)) return;
    // The audio thread reads this through a relaxed load in Value.
    value.exchange(Constrain(plain));
}

void IParam::SetNormalized(double normalized) { Set(FromNormalized(normalized)); }

double IParam::ToNormalized(double plain) const {
    // A range with max equal to min has no position, so 0 is returned, as for NaN.
    if (std::isnan(plain) || !(maxValue > minValue)) return 0.0;
    double n = (Constrain(plain) - minValue) / (maxValue - minValue);
    // Undoes FromNormalized's power: with exponent 2, the plain midpoint of the range maps to
    // about 0.707.
    if (shape.kind == Shape::kPowCurve) n = std::pow(n, 1.0 / shape.exponent);
    return std::clamp(n, 0.0, 1.0);
}

double IParam::FromNormalized(double normalized) const {
    // Outside 0..1 a fractional exponent would give NaN; the page may send anything.
    double n = std::isnan(normalized) ? 0.0 : std::clamp(normalized, 0.0, 1.0);
    // Exponent 2 puts position 0.5 at a quarter of the range: min 0 and max 100 give 25.
    if (shape.kind == Shape::kPowCurve) n = std::pow(n, shape.exponent);
    return minValue + n * (maxValue - minValue);
}

IParam::EDisplayType IParam::GetDisplayType() const {
    if (shape.kind != Shape::kPowCurve) return kDisplayLinear;
    const double e = shape.exponent;
    // The exponent falls into buckets: 3 gives cube root, 2 square root, 0.5 squared and 0.33
    // cubed. Anything from 2/3 up to 1.5 counts as linear.
    if (e > 2.5) return kDisplayCubeRoot;
    if (e > 1.5) return kDisplaySquareRoot;
    if (e < 0.4) return kDisplayCubed;
    if (e < 2.0 / 3.0) return kDisplaySquared;
    return kDisplayLinear;
}

namespace {

// "%f" whatever the locale: a comma would not be JSON.
void appendFixed(std::string& out, double x) {
    // Fixed notation of a value near 1e300 needs over 300 digits, hence the buffer size; on
    // failure the zero text keeps the JSON valid.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 6);
    if (result.ec == std::errc()) out.append(buffer, result.ptr);
    else out += "0.000000";
}

const char* typeName(IParam::EParamType type) {
    switch (type) {
        case IParam::kTypeBool: return "bool";
        case IParam::kTypeInt: return "int";
        case IParam::kTypeEnum: return "enum";
        case IParam::kTypeDouble: return "float";
        // kTypeNone and any other value fall here.
        default: return "none";
    }
}

}  // namespace

std::string IParam::GetJSON(int idx) const {
    std::string text = "{\"id\":" + std::to_string(idx);
    // The name is serialised as a JSON string, so quotes and backslashes inside it cannot break
    // the object.
    text += ",\"name\":" + corvalune::dumpJson(nlohmann::json(std::string(name)));
    text += ",\"type\":\"";
    text += typeName(type);
    text += "\",\"min\":";
    appendFixed(text, minValue);
    text += ",\"max\":";
    appendFixed(text, maxValue);
    text += ",\"default\":";
    appendFixed(text, defaultValue);
    // The display type goes out as its enum number, for example 4 for a square-root curve.
    text += ",\"rate\":\"control\",\"display_type\":" + std::to_string(static_cast<int>(GetDisplayType())) + "}";
    return text;
}

}  // namespace iplug
