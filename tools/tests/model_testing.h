// Shared by the model compiler's tests: compiling a source into the test's root,
// running the built brenna command, and a small JSON reader for the dump.
#pragma once

#include "mdc.h"
#include "plt/memory.h"
#include "root_fixture.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sys/wait.h>

namespace mdctest {

// Output of the built command with its exit status (standard error joined).
struct Run {
    // Stays -1 when the pipe cannot be opened, a value no normal exit gives.
    int status = -1;
    std::string out;
};

// Runs the command through the shell. Single quotes keep spaces and dollar signs in a word
// unchanged, so a word must not contain a single quote itself.
inline Run Brenna(const std::vector<std::string> &words)
{
    std::string cmd = "'" BRENNA_EXE "'";
    for (const auto &w : words)
        cmd += " '" + w + "'";
    cmd += " 2>&1";
    Run r;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    // Reads to the end of the output before pclose waits for the command, so a dump larger than
    // the pipe's buffer cannot block it.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int raw = pclose(p);
    // pclose answers a wait status, not the exit code: on Linux an exit with 1 arrives as 256,
    // from which WEXITSTATUS takes the 1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

inline void WriteText(const std::string &path, const std::string &text)
{
    // Binary mode keeps line ends as given. The temporary stream closes at the end of the
    // statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string SampleModel(const std::string &name)
{
    return std::string(BRENNA_MODELS_DIR) + "/" + name;
}

// A fresh root; global blocks left behind by the reader are counted.
class ModelTest : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        // Taken after the base set-up and compared before the base tear-down, so the fixture's own
        // blocks do not disturb the count.
        baseline_ = plt_LiveBlocks(PLT_MEM_GLOBAL);
    }
    void TearDown() override
    {
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_) << "global blocks left behind";
        RootFixture::TearDown();
    }
    // Compiles source into the root under name (and its linked file beside it).
    bool Compile(const std::string &source, const std::string &name, std::string *why = nullptr)
    {
        MbdModel model;
        std::vector<std::string> warnings;
        MdcError error;
        // Two steps can fail. A source error gives why the form line:column: message, such as 7:3:
        // and the text; a failed write leaves the reason to mbd_WriteFiles. why may be null when
        // the caller needs no reason.
        if (!mdc_CompileText(source, name, model, warnings, error)) {
            if (why)
                *why = std::to_string(error.line) + ":" + std::to_string(error.column) + ": " + error.message;
            return false;
        }
        return mbd_WriteFiles(model, RootPath(name), why);
    }
    long long baseline_ = 0;
};

// ---- JSON, as far as the dump writes it ----

// An object's members are named records rather than pairs: a pair cannot hold
// the value type before it is complete.
struct JsonMember;

// kind tells which member holds the value. Lookups never fail: a wrong key or index gives a shared
// null, so a test can chain them and see NUL at the end.
struct Json {
    enum Kind { NUL, NUM, STR, ARR, OBJ } kind = NUL;
    double num = 0;
    std::string str;
    std::vector<Json> arr;
    std::vector<JsonMember> obj;

    // Copied and destroyed where the member record is complete (below).
    Json();
    Json(const Json &);
    Json(Json &&) noexcept;
    Json &operator=(const Json &);
    Json &operator=(Json &&) noexcept;
    ~Json();

    const Json &operator[](const std::string &key) const;
    const Json &operator[](size_t i) const;
};

struct JsonMember {
    std::string first;
    Json second;
};

inline Json::Json() = default;
inline Json::Json(const Json &) = default;
inline Json::Json(Json &&) noexcept = default;
inline Json &Json::operator=(const Json &) = default;
inline Json &Json::operator=(Json &&) noexcept = default;
inline Json::~Json() = default;

inline const Json &Json::operator[](size_t i) const
{
    static const Json none;
    return i < arr.size() ? arr[i] : none;
}

inline const Json &Json::operator[](const std::string &key) const
{
    static const Json none;
    for (const auto &m : obj)
        if (m.first == key)
            return m.second;
    return none;
}

// A recursive descent reader in which each method leaves i_ just past what it read. It knows null,
// numbers, strings, arrays and objects; true and false make Parse fail. The target should be a
// fresh Json, since values are appended.
class JsonReader {
public:
    explicit JsonReader(const std::string &text) : t_(text) {}
    bool Parse(Json &out)
    {
        bool ok = Value(out);
        Space();
        // Anything but white space after the value makes the text invalid.
        return ok && i_ == t_.size();
    }

private:
    void Space()
    {
        while (i_ < t_.size() && std::isspace((unsigned char)t_[i_]))
            ++i_;
    }
    bool Literal(const char *word)
    {
        size_t n = std::strlen(word);
        if (t_.compare(i_, n, word) != 0)
            return false;
        i_ += n;
        return true;
    }
    bool String(std::string &s)
    {
        // At the end of the text this reads the terminating zero, which a const string allows at
        // index size(), so the check simply fails.
        if (t_[i_] != '"')
            return false;
        for (++i_; i_ < t_.size() && t_[i_] != '"'; ++i_) {
            if (t_[i_] != '\\') {
                s += t_[i_];
                continue;
            }
            if (++i_ >= t_.size())
                return false;
            char c = t_[i_];
            if (c == 'n')
                s += '\n';
            else if (c == 't')
                s += '\t';
            else if (c == 'r')
                s += '\r';
            else if (c == 'u') {
                if (i_ + 4 >= t_.size())
                    return false;
                s += (char)std::stoi(t_.substr(i_ + 1, 4), nullptr, 16);
                // Stops on the last digit; the loop's own step moves past it.
                i_ += 4;
            } else
                s += c;
        }
        if (i_ >= t_.size())
            return false;
        ++i_;
        return true;
    }
    bool Value(Json &v)
    {
        Space();
        if (i_ >= t_.size())
            return false;
        char c = t_[i_];
        if (c == '{') {
            v.kind = Json::OBJ;
            ++i_;
            Space();
            if (t_[i_] == '}')
                return ++i_, true;
            for (;;) {
                Space();
                std::string key;
                if (!String(key))
                    return false;
                Space();
                if (t_[i_++] != ':')
                    return false;
                Json x;
                if (!Value(x))
                    return false;
                v.obj.push_back(JsonMember{key, x});
                Space();
                // After a comma another key must follow, so a trailing comma as in {"a":1,} is
                // refused.
                if (t_[i_] == ',') {
                    ++i_;
                    continue;
                }
                return t_[i_++] == '}';
            }
        }
        if (c == '[') {
            v.kind = Json::ARR;
            ++i_;
            Space();
            if (t_[i_] == ']')
                return ++i_, true;
            for (;;) {
                Json x;
                if (!Value(x))
                    return false;
                v.arr.push_back(x);
                Space();
                if (t_[i_] == ',') {
                    ++i_;
                    continue;
                }
                return t_[i_++] == ']';
            }
        }
        if (c == '"') {
            v.kind = Json::STR;
            return String(v.str);
        }
        // Nothing is set, because a fresh Json already has kind NUL.
        if (Literal("null"))
            return true;
        char *end = nullptr;
        v.num = std::strtod(t_.c_str() + i_, &end);
        // No character was consumed, so this is no number; unknown words end here.
        if (end == t_.c_str() + i_)
            return false;
        v.kind = Json::NUM;
        i_ = end - t_.c_str();
        return true;
    }

    // A reference, so the text must outlive the reader.
    const std::string &t_;
    size_t i_ = 0;
};

} // namespace mdctest
