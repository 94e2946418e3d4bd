/*
 * Parses JSON text into a tree and, when that fails, reports which field broke and where.
 * ParseJson feeds the text to the library's event parser, whose callbacks land in Builder; Insert
 * grows the tree, guided by a stack of the containers still open. Path turns the same stack into
 * the field name of an error. A callback stops the parse by returning false, which happens only
 * through Fail. ReadTextFile and JsonErrorMessage help callers load a file and word a failure.
 */
#include "engine/json_read.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace eng {
namespace {

using nlohmann::json;

// Builds the document from parse events and knows where it is, so a failure names the
// field. The parser's own message quotes the text it last read: ours never does.
class Builder final : public json::json_sax_t {
public:
    explicit Builder(std::string_view text) : text_(text) {}

    json root;
    JsonError error;
    bool failed = false;

    bool null() override { return Put(nullptr); }
    bool boolean(bool v) override { return Put(v); }
    bool number_integer(number_integer_t v) override { return Put(v); }
    bool number_unsigned(number_unsigned_t v) override { return Put(v); }
    bool number_float(number_float_t v, const string_t&) override { return Put(v); }
    bool string(string_t& v) override { return Put(std::move(v)); }
    bool binary(binary_t&) override { return Fail("binary values are not JSON", 0); }
    bool start_object(std::size_t) override { return Open(json::object()); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool key(string_t& k) override {
        frames_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        // Id 406 is the library's number overflow, as for 1e999.
        if (ex.id == 406) return Fail("number out of range", position);
        // "[json.exception.parse_error.101] parse error at line 1, column 9: syntax error while
        // parsing value - invalid literal; last read: 'tru'; expected ..."
        std::string what = ex.what();
        // Strips the bracketed tag and then the position, which Fail writes itself. The example
        // above ends up as "syntax error while parsing value - invalid literal; expected ...".
        if (const auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
        if (what.rfind("parse error", 0) == 0)
            if (const auto colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
        if (const auto last = what.find("; last read: '"); last != std::string::npos) {
            // Searched from the end, since the quoted text could itself contain this phrase; the +
            // 1 below skips the closing quote.
            const auto expected = what.rfind("'; expected ");
            what = what.substr(0, last) + (expected != std::string::npos && expected >= last ? what.substr(expected + 1) : "");
        }
        return Fail(what, position);
    }

private:
    struct Frame {
        // Points into the tree under `root`. It stays valid because a list grows only while it is
        // the innermost container, when the frames of its earlier items are already popped.
        json* value;
        std::string key;  // the member being read (objects)
    };

    // Gives names such as items[1].a. In {"items": [10, {"a": tru the list holds two entries and
    // the open one is the last, 2 - 1 = 1; in {"items": [10, tru it holds one, so the failing
    // value has index 1.
    std::string Path() const {
        std::string p;
        for (size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            if (f.value->is_array()) {
                // An outer list already holds the container being read; the innermost one
                // has not taken the failing value yet.
                const size_t n = f.value->size();
                p += "[" + std::to_string(i + 1 < frames_.size() && n > 0 ? n - 1 : n) + "]";
            } else if (!f.key.empty()) {
                p += (p.empty() ? "" : ".") + f.key;
            }
        }
        return p;
    }

    template <typename V>
    json* Insert(V&& v) {
        if (frames_.empty()) {
            root = json(std::forward<V>(v));
            return &root;
        }
        json& top = *frames_.back().value;
        if (top.is_array()) {
            top.push_back(json(std::forward<V>(v)));
            return &top.back();
        }
        // A repeated key overwrites the earlier value: {"a": 1, "a": 2} gives 2.
        json& slot = top[frames_.back().key];
        slot = json(std::forward<V>(v));
        return &slot;
    }

    template <typename V>
    bool Put(V&& v) {
        Insert(std::forward<V>(v));
        return true;
    }

    bool Open(json empty) {
        // Checked before inserting, so kMaxJsonDepth containers may be open at once and the next
        // one fails.
        if (int(frames_.size()) >= kMaxJsonDepth)
            return Fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels", std::string::npos);
        json* made = Insert(std::move(empty));
        frames_.push_back({made, {}});
        return true;
    }

    bool Close() {
        frames_.pop_back();
        return true;
    }

    bool Fail(const std::string& problem, std::size_t position) {
        failed = true;
        error.field = Path();
        error.problem = problem;
        if (position != std::string::npos) {
            int line = 1, column = 1;
            // `position` counts the bytes read, the offending one included, so the loop stops one
            // short: position 9 on the first line gives column 9.
            for (std::size_t i = 0; i + 1 < position && i < text_.size(); ++i) {
                if (text_[i] == '\n') {
                    ++line;
                    column = 1;
                } else {
                    ++column;
                }
            }
            error.problem += " at line " + std::to_string(line) + ", column " + std::to_string(column);
        }
        return false;
    }

    std::string_view text_;
    std::vector<Frame> frames_;
};

}  // namespace

std::optional<json> ParseJson(std::string_view text, JsonError* error) {
    Builder b(text);
    bool ok = false;
    try {
        // The two flags make text left over after the document an error, and comments too.
        ok = json::sax_parse(text.begin(), text.end(), &b, json::input_format_t::json, true, false);
    } catch (const json::exception&) {
        // The parser reports through parse_error; anything else is still a bad file.
        if (!b.failed) {
            b.failed = true;
            b.error.problem = "cannot be read";
        }
    }
    if (!ok || b.failed) {
        if (error) *error = b.error;
        return std::nullopt;
    }
    return std::move(b.root);
}

std::string JsonErrorMessage(const std::string& source, const JsonError& error) {
    return source + ": " + (error.field.empty() ? "" : error.field + ": ") + "invalid JSON: " + error.problem;
}

bool ReadTextFile(const std::string& path, std::string& out) {
    struct stat st{};
    // Opening a directory can succeed on some systems, so only regular files go on. `out` is
    // untouched on failure.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace eng
