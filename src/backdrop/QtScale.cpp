/*
 * Multiplies a global factor by a density, which is the screen's DPI over 96 or, in its place, the
 * screen's own entry in a list. The parsing helpers return an empty optional for missing or
 * malformed text, so qtScaleFactor falls through to its next source or default. Its order matters:
 * the list is read last because it may overwrite the density. xftDpi stands apart and turns
 * resource text into a number that fits ScaleScreen, where 0 means none. No state is kept between
 * calls.
 */
#include "backdrop/QtScale.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace backdrop {

namespace {

// The result points into the caller's text, which must outlive it.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// A number as Qt reads one from a variable's text: blanks around it allowed,
// nothing else.
std::optional<double> decimal(std::string_view text)
{
    text = trimmed(text);
    if (text.empty())
        return std::nullopt;
    // strtod needs a terminating null, which a view cut from a longer list does not have at its
    // end.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // The whole text must be used up, so "1.5x" is refused; "inf" and "nan" do parse and are
    // refused here.
    if (end != copy.c_str() + copy.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long> whole(std::string_view text)
{
    text = trimmed(text);
    if (text.empty())
        return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    // Base 0 takes the C prefixes: "0x60" is 96 and "010" is 8.
    const long value = std::strtol(copy.c_str(), &end, 0);
    if (end != copy.c_str() + copy.size())
        return std::nullopt;
    return value;
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A null or unknown policy leaves the fraction alone. For 1.5, Round gives 2 and RoundPreferFloor
// gives 1, which goes up only from 1.75.
double rounded(double factor, const char* policy)
{
    const std::string_view name = policy ? trimmed(policy) : std::string_view();
    double result = factor;
    if (sameIgnoringCase(name, "Round"))
        result = std::round(factor);
    else if (sameIgnoringCase(name, "Ceil"))
        result = std::ceil(factor);
    else if (sameIgnoringCase(name, "Floor"))
        result = std::floor(factor);
    else if (sameIgnoringCase(name, "RoundPreferFloor"))
        result = factor - std::floor(factor) >= 0.75 ? std::ceil(factor) : std::floor(factor);
    return std::max(result, 1.0);
}

struct ScreenFactor {
    std::string name; // empty: by place
    double factor;
};

// The entries of QT_SCREEN_SCALE_FACTORS that carry a factor above 0, in order.
std::vector<ScreenFactor> screenFactors(std::string_view entries)
{
    std::vector<ScreenFactor> factors;
    while (true) {
        const std::size_t end = entries.find(';');
        const std::string_view part = entries.substr(0, end);
        // The last '=' splits the entry, so a name may itself contain one; "=2" has an empty name
        // and is dropped.
        const std::size_t equals = part.rfind('=');
        const bool named = equals != std::string_view::npos && equals > 0;
        if (equals == std::string_view::npos || named) {
            const auto factor = decimal(named ? part.substr(equals + 1) : part);
            if (factor && *factor > 0)
                factors.push_back({ named ? std::string(part.substr(0, equals)) : std::string(), *factor });
        }
        // Tested before the prefix is removed: npos + 1 wraps to 0, and the loop would never end.
        if (end == std::string_view::npos)
            return factors;
        entries.remove_prefix(end + 1);
    }
}

} // namespace

int xftDpi(const std::string& resources)
{
    static constexpr std::string_view kKey = "Xft.dpi:";
    for (std::size_t at = 0; at < resources.size();) {
        // The last line may lack a newline; npos then becomes the end of the text.
        const std::size_t end = std::min(resources.find('\n', at), resources.size());
        const std::string_view line(resources.data() + at, end - at);
        if (line.starts_with(kKey)) {
            const auto dpi = decimal(line.substr(kKey.size()));
            // The first matching line decides, even when its value is unusable.
            return dpi && *dpi > 0 ? static_cast<int>(std::lround(*dpi)) : 0;
        }
        at = end + 1;
    }
    return 0;
}

double qtScaleFactor(const std::function<const char*(const char*)>& getenv, const ScaleScreen& screen)
{
    double global = 1;
    if (const char* text = getenv("QT_SCALE_FACTOR"))
        if (const auto factor = decimal(text); factor && *factor > 0)
            global = *factor;

    // The factor of the screen's DPI.
    double density = 1;
    const char* enable = getenv("QT_ENABLE_HIGHDPI_SCALING");
    const auto enabled = enable ? whole(enable) : std::nullopt;
    // Only a number equal to 0 turns this off; unset or unreadable text leaves it on.
    if (!enabled || *enabled != 0) {
        double dpi = 96;
        const char* physical = getenv("QT_USE_PHYSICAL_DPI");
        const auto usePhysical = physical ? whole(physical) : std::nullopt;
        if (usePhysical && *usePhysical != 0 && screen.physicalDpi > 0) {
            // Rounded before the division: 143.6 becomes 144, a factor of 1.5.
            dpi = std::round(screen.physicalDpi);
        } else {
            const char* font = getenv("QT_FONT_DPI");
            const auto forced = font ? whole(font) : std::nullopt;
            if (forced && *forced > 0)
                dpi = double(*forced);
            else if (screen.xftDpi > 0)
                dpi = screen.xftDpi;
        }
        density = rounded(dpi / 96, getenv("QT_SCALE_FACTOR_ROUNDING_POLICY"));
    }

    // A factor of the screen's own takes the place of its DPI's once any
    // screen of the display has one other than 1.
    if (const char* list = getenv("QT_SCREEN_SCALE_FACTORS")) {
        const std::vector<ScreenFactor> factors = screenFactors(list);
        // An unnamed entry's place is its index among the entries kept, named ones included; -1
        // means no such screen.
        const auto placeOf = [&](const ScreenFactor& f, std::size_t entry) {
            if (f.name.empty())
                return entry < screen.names.size() ? int(entry) : -1;
            const auto it = std::find(screen.names.begin(), screen.names.end(), f.name);
            return it == screen.names.end() ? -1 : int(it - screen.names.begin());
        };
        std::optional<double> own;
        bool anyOtherThanOne = false;
        for (std::size_t i = 0; i < factors.size(); ++i) {
            const int place = placeOf(factors[i], i);
            if (place < 0)
                continue;
            // A later entry for the same screen replaces an earlier one.
            if (place == screen.place)
                own = factors[i].factor;
            if (std::abs(factors[i].factor - 1) > 1e-12)
                anyOtherThanOne = true;
        }
        // At 144 DPI, "1;1" leaves the first screen at 1.5, while "1;2" sets it to 1. This factor
        // is neither rounded nor raised to 1.
        if (own && anyOtherThanOne)
            density = *own;
    }
    // The global factor applies even with DPI scaling off; 2 at 144 DPI gives 3.
    return global * density;
}

} // namespace backdrop
