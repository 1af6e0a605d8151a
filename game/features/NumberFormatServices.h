#pragma once
// What the text tables ask of the number formatter: switching its digit
// grouping to a language. The null form stands in until the formatter exists.

namespace game {

class INumberFormat {
public:
    virtual ~INumberFormat() = default;
    // `language`: the text tables' language index (0 English .. 9 Russian).
    virtual void SetNumberFormatLanguage(int language) = 0;
};

class NullNumberFormat : public INumberFormat {
public:
    void SetNumberFormatLanguage(int) override {}
};

}  // namespace game
