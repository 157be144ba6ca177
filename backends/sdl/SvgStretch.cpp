#include "backends/sdl/SvgStretch.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

namespace sdl {

namespace {

struct Attribute {
    std::string_view name, value;
};

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The start of the root <svg> tag, past the XML declaration, comments and a doctype.
std::string_view::size_type FindRoot(std::string_view svg) {
    std::string_view::size_type at = 0;
    while ((at = svg.find('<', at)) != std::string_view::npos) {
        std::string_view rest = svg.substr(at);
        if (rest.starts_with("<!--")) {
            auto end = svg.find("-->", at);
            if (end == std::string_view::npos)
                return end;
            at = end + 3;
        } else if (rest.starts_with("<svg") && rest.size() > 4 &&
                   (IsSpace(rest[4]) || rest[4] == '>' || rest[4] == '/')) {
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
        if (at >= svg.size() || (svg[at] != '"' && svg[at] != '\''))
            return std::nullopt;
        char quote = svg[at++];
        auto valueEnd = svg.find(quote, at);
        if (valueEnd == std::string_view::npos)
            return std::nullopt;
        attributes.push_back({name, svg.substr(at, valueEnd - at)});
        at = valueEnd + 1;
    }
    return std::nullopt;
}

// A length in user units ("120", "120px"); none for other units.
std::optional<double> Length(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    std::string_view unit(end, static_cast<size_t>(text.data() + text.size() - end));
    if (ec != std::errc() || value <= 0 || !(unit.empty() || unit == "px"))
        return std::nullopt;
    return value;
}

std::string Number(double value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof(text), value);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

} // namespace

std::string StretchSvg(std::string_view svg, int width, int height) {
    auto root = FindRoot(svg);
    if (root == std::string_view::npos)
        return {};
    auto at = root + 4;
    auto attributes = ReadAttributes(svg, at);
    if (!attributes)
        return {};
    std::optional<double> ownWidth, ownHeight;
    bool hasViewBox = false;
    std::string tag = "<svg";
    for (const auto& a : *attributes) {
        if (a.name == "width") {
            ownWidth = Length(a.value);
        } else if (a.name == "height") {
            ownHeight = Length(a.value);
        } else if (a.name != "preserveAspectRatio") {
            hasViewBox = hasViewBox || a.name == "viewBox";
            tag += ' ';
            tag += a.name;
            tag += "=\"";
            tag += a.value;
            tag += '"';
        }
    }
    if (!hasViewBox) {
        // Without a view box the drawing would keep its own scale: make one from the picture's size.
        if (!ownWidth || !ownHeight)
            return {};
        tag += " viewBox=\"0 0 " + Number(*ownWidth) + ' ' + Number(*ownHeight) + '"';
    }
    tag += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" preserveAspectRatio=\"none\"";
    std::string out;
    out.reserve(svg.size() + 64);
    out.append(svg.substr(0, root));
    out.append(tag);
    out.append(svg.substr(at));
    return out;
}

} // namespace sdl
