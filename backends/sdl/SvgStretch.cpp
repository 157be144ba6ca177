/*
 * Rewrites only the root start tag of an SVG text and copies what stands before and after it
 * unchanged. FindRoot locates the tag, ReadAttributes splits it into views of the caller's text,
 * and StretchSvgRows builds a new tag around the attributes it keeps; ViewBoxSize takes the same
 * path only to measure. No state is kept between calls. A root tag that cannot be parsed gives an
 * empty result.
 */
#include "backends/sdl/SvgStretch.h"

#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

namespace sdl {

namespace {

// Both views point into the SVG text, so that text must outlive them. The quote is kept because
// the value is written back raw, without escaping.
struct Attribute {
    std::string_view name, value;
    char quote = '"';
};

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The start of the root <svg> tag, past the XML declaration, comments and a doctype.
std::string_view::size_type FindRoot(std::string_view svg) {
    std::string_view::size_type at = 0;
    while ((at = svg.find('<', at)) != std::string_view::npos) {
        std::string_view rest = svg.substr(at);
        // Tested before the general "<!" case and skipped to its "-->", since a comment may itself
        // hold a '>' or a whole "<svg" tag.
        if (rest.starts_with("<!--")) {
            auto end = svg.find("-->", at);
            if (end == std::string_view::npos)
                return end;
            at = end + 3;
        } else if (rest.starts_with("<svg") && rest.size() > 4 &&
                   (IsSpace(rest[4]) || rest[4] == '>' || rest[4] == '/')) {
            // The character after the name had to end it, so an element such as "<svgfoo" is not
            // taken for the root.
            return at;
        } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
            at = svg.find('>', at);
            if (at == std::string_view::npos)
                return at;
        } else {
            return std::string_view::npos; // some other element comes first
        }
    }
    return at;
}

// Reads the attributes of a start tag from just after its name; the end is the index of its '>'.
std::optional<std::vector<Attribute>> ReadAttributes(std::string_view svg, std::string_view::size_type& at) {
    std::vector<Attribute> attributes;
    while (at < svg.size()) {
        while (at < svg.size() && IsSpace(svg[at]))
            ++at;
        if (at >= svg.size())
            return std::nullopt;
        // Stopping at '/' as well as '>' lets the caller copy the text from here on, so a
        // self-closing root stays self-closing.
        if (svg[at] == '>' || svg[at] == '/')
            return attributes;
        auto nameStart = at;
        while (at < svg.size() && svg[at] != '=' && !IsSpace(svg[at]) && svg[at] != '>')
            ++at;
        std::string_view name = svg.substr(nameStart, at - nameStart);
        while (at < svg.size() && IsSpace(svg[at]))
            ++at;
        if (at >= svg.size() || svg[at] != '=')
            return std::nullopt;
        ++at;
        while (at < svg.size() && IsSpace(svg[at]))
            ++at;
        // Only quoted values are read: a bare value here, or a name without '=' above, rejects the
        // whole tag.
        if (at >= svg.size() || (svg[at] != '"' && svg[at] != '\''))
            return std::nullopt;
        char quote = svg[at++];
        auto valueEnd = svg.find(quote, at);
        if (valueEnd == std::string_view::npos)
            return std::nullopt;
        attributes.push_back({name, svg.substr(at, valueEnd - at), quote});
        at = valueEnd + 1;
    }
    return std::nullopt;
}

// A length in user units ("120", "120px"); none for other units.
std::optional<double> Length(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    std::string_view unit(end, static_cast<size_t>(text.data() + text.size() - end));
    // "120px" leaves the unit "px" and gives 120; "50%" leaves "%" and gives none, as does "0".
    if (ec != std::errc() || value <= 0 || !(unit.empty() || unit == "px"))
        return std::nullopt;
    return value;
}

// The shortest text that reads back as the same double, with a point for the decimals in any
// locale, as SVG needs.
std::string Number(double value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof(text), value);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// The root element's attributes; none when there is no root to read.
std::optional<std::vector<Attribute>> RootAttributes(std::string_view svg, std::string_view::size_type& root,
                                                     std::string_view::size_type& end) {
    root = FindRoot(svg);
    if (root == std::string_view::npos)
        return std::nullopt;
    end = root + 4;
    return ReadAttributes(svg, end);
}

// A view box's four numbers (x, y, width, height), with a positive width and height.
std::optional<std::array<double, 4>> ViewBox(std::string_view value) {
    std::array<double, 4> box{};
    const char* at = value.data();
    const char* stop = value.data() + value.size();
    // Spaces and commas before a number are skipped, so "0,0 100 50" gives 0, 0, 100 and 50. Text
    // after the fourth number is not looked at.
    for (double& number : box) {
        while (at < stop && (IsSpace(*at) || *at == ','))
            ++at;
        auto [next, ec] = std::from_chars(at, stop, number);
        if (ec != std::errc())
            return std::nullopt;
        at = next;
    }
    if (!(box[2] > 0 && box[3] > 0))
        return std::nullopt;
    return box;
}

} // namespace

std::optional<std::pair<double, double>> ViewBoxSize(std::string_view svg) {
    std::string_view::size_type root = 0, end = 0;
    auto attributes = RootAttributes(svg, root, end);
    if (!attributes)
        return std::nullopt;
    std::optional<double> width, height;
    for (const auto& a : *attributes) {
        // A view box wins over width and height wherever it stands in the tag, and a malformed one
        // gives none instead of falling back to them.
        if (a.name == "viewBox") {
            const auto box = ViewBox(a.value);
            if (!box)
                return std::nullopt;
            return std::pair{(*box)[2], (*box)[3]};
        }
        if (a.name == "width")
            width = Length(a.value);
        else if (a.name == "height")
            height = Length(a.value);
    }
    if (!width || !height)
        return std::nullopt;
    return std::pair{*width, *height};
}

std::string StretchSvg(std::string_view svg, int width, int height) {
    return StretchSvgRows(svg, width, height, 0, height);
}

std::string StretchSvgRows(std::string_view svg, int width, int height, int top, int rows) {
    std::string_view::size_type root = 0, at = 0;
    auto attributes = RootAttributes(svg, root, at);
    if (!attributes)
        return {};
    // Only a band needs the view box as numbers; for the whole picture its text is copied as
    // written and box stays empty.
    const bool band = top != 0 || rows != height;
    std::optional<double> ownWidth, ownHeight;
    std::optional<std::array<double, 4>> box;
    bool hasViewBox = false;
    std::string tag = "<svg";
    for (const auto& a : *attributes) {
        // width, height and preserveAspectRatio are left out of the copy because they are written
        // anew below, and XML allows an attribute only once in a tag.
        if (a.name == "width") {
            ownWidth = Length(a.value);
        } else if (a.name == "height") {
            ownHeight = Length(a.value);
        } else if (band && a.name == "viewBox") {
            hasViewBox = true;
            box = ViewBox(a.value);
            if (!box)
                return {};
        } else if (a.name != "preserveAspectRatio") {
            hasViewBox = hasViewBox || a.name == "viewBox";
            // The value's own quotes: a value may hold the other kind.
            tag += ' ';
            tag += a.name;
            tag += '=';
            tag += a.quote;
            tag += a.value;
            tag += a.quote;
        }
    }
    if (!hasViewBox) {
        // Without a view box the drawing would keep its own scale: make one from the picture's size.
        if (!ownWidth || !ownHeight)
            return {};
        box = std::array<double, 4>{0, 0, *ownWidth, *ownHeight};
    }
    if (box) {
        // A band shows the rows of the whole picture's view box that fall in it, at the same scale.
        auto [x, y, w, h] = *box;
        // y moves first, while h is still the whole height. For a box 0 0 100 50 drawn 200 high,
        // the band with top 50 and rows 100 gets y = 50 * 50 / 200 = 12.5 and h = 50 * 100 / 200 =
        // 25. Each product starts with a double, so no integer division drops a fraction.
        if (band) {
            y += h * top / height;
            h = h * rows / height;
        }
        tag += " viewBox=\"" + Number(x) + ' ' + Number(y) + ' ' + Number(w) + ' ' + Number(h) + '"';
    }
    tag += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(rows) +
           "\" preserveAspectRatio=\"none\"";
    std::string out;
    out.reserve(svg.size() + 64);
    out.append(svg.substr(0, root));
    out.append(tag);
    // Starts at the closing '>' or '/', which the new tag was built without.
    out.append(svg.substr(at));
    return out;
}

} // namespace sdl
