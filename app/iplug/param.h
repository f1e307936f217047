#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "app/iplug/iplug_constants.h"

namespace iplug {

// One parameter of a plug-in: its plain value, held as an atomic 64-bit float
// so that the main thread can write it while the audio thread reads it, its
// range, step and shape, and its texts (each at most 31 bytes).
class IParam {
public:
    enum EParamType { kTypeNone, kTypeBool, kTypeInt, kTypeEnum, kTypeDouble };
    // How the page should lay the value out, derived from the shape.
    enum EDisplayType {
        kDisplayLinear = 0,
        kDisplayLog = 1,
        kDisplayExp = 2,
        kDisplaySquared = 3,
        kDisplaySquareRoot = 4,
        kDisplayCubed = 5,
        kDisplayCubeRoot = 6
    };
    enum EParamUnit { kUnitCustom };
    enum EFlags { kFlagsNone = 0, kFlagStepped = 1 << 0 };

    // The mapping between plain values and normalised positions 0..1: a
    // straight line, or a power curve whose exponent bends it.
    struct Shape {
        enum Kind { kLinear, kPowCurve };
        Kind kind = kLinear;
        double exponent = 1.0;
        static Shape Linear() { return {}; }
        static Shape PowCurve(double exponent) { return {kPowCurve, exponent}; }
    };

    struct DisplayText {
        double value;
        char text[kMaxParamTextLength + 1];
    };

    IParam() = default;
    IParam(const IParam&) = delete;
    IParam& operator=(const IParam&) = delete;

    // Values 0 and 1, stepped, shown as offText and onText.
    void InitBool(const char* name, bool defaultValue, const char* label = "", int flags = 0, const char* group = "",
                  const char* offText = "off", const char* onText = "on");
    // Values 0 .. nEnums - 1, stepped; the texts are attached afterwards.
    void InitEnum(const char* name, int defaultValue, int nEnums, const char* label = "", int flags = 0,
                  const char* group = "");
    // A continuous range; stepped when flags hold kFlagStepped.
    void InitDouble(const char* name, double defaultValue, double minValue, double maxValue, double step,
                    const char* label = "", int flags = 0, const char* group = "", Shape shape = Shape::Linear(),
                    EParamUnit unit = kUnitCustom);

    // The text shown for one value; replaces an earlier text for that value.
    void SetDisplayText(double value, const char* text);

    double Value() const { return value.load(std::memory_order_relaxed); }
    bool Bool() const { return Value() >= 0.5; }
    int Int() const { return static_cast<int>(Value()); }
    // Stores the constrained value by atomic exchange; a NaN changes nothing.
    void Set(double plain);
    // Sets from a position, which is clamped to 0..1 first.
    void SetNormalized(double normalized);
    double GetNormalized() const { return ToNormalized(Value()); }
    void SetToDefault() { Set(defaultValue); }

    // Snapped to the step when stepped, then clamped into the range.
    double Constrain(double plain) const;
    // The position of a plain value: constrained, through the shape, clamped to 0..1.
    double ToNormalized(double plain) const;
    // The plain value of a position through the shape, neither snapped nor clamped
    // to the range (Set does both).
    double FromNormalized(double normalized) const;

    const char* GetName() const { return name; }
    const char* GetLabel() const { return label; }
    const char* GetGroup() const { return group; }
    EParamType Type() const { return type; }
    EParamUnit Unit() const { return unit; }
    const Shape& GetShape() const { return shape; }
    EDisplayType GetDisplayType() const;
    double GetMin() const { return minValue; }
    double GetMax() const { return maxValue; }
    double GetDefault() const { return defaultValue; }
    double GetStep() const { return step; }
    bool Stepped() const { return (flags & kFlagStepped) != 0; }
    int NDisplayTexts() const { return static_cast<int>(displayTexts.size()); }
    // The text attached to exactly this value, or null.
    const char* GetDisplayText(double value) const;
    const DisplayText& GetDisplayTextAtIdx(int idx) const { return displayTexts[idx]; }

    // The description of this parameter as parameter number idx, a JSON object
    // text whose numbers carry six decimals whatever the locale.
    std::string GetJSON(int idx) const;

private:
    void Init(EParamType type, const char* name, double defaultValue, double minValue, double maxValue, double step,
              const char* label, int flags, const char* group, Shape shape, EParamUnit unit);

    std::atomic<double> value{0.0};
    EParamType type = kTypeNone;
    EParamUnit unit = kUnitCustom;
    Shape shape;
    double minValue = 0.0;
    double maxValue = 1.0;
    double defaultValue = 0.0;
    double step = 1.0;
    int flags = 0;
    char name[kMaxParamTextLength + 1] = {};
    char label[kMaxParamTextLength + 1] = {};
    char group[kMaxParamTextLength + 1] = {};
    std::vector<DisplayText> displayTexts;
};

// Copies at most kMaxParamTextLength bytes of src into a field of
// kMaxParamTextLength + 1 bytes, never cutting a UTF-8 sequence in two, and
// ends it with a zero. A null src gives the empty text.
void CopyParamText(char* field, const char* src);

}  // namespace iplug
