// Highlighting speed: a 1 MB C++ file, a 1 MB JSON file and a 1 MB Markdown
// file, each generated here from a fixed seed, scanned line by line with the
// state carried over, as the file view does. Reported as bytes per second
// of UTF-8 source. Target: 20 MB/s per core or better for each.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/language_table.h"
#include "highlight/scanner.h"
#include "unicode/utf16.h"

namespace {

using veltrin::highlight::Grammar;
using veltrin::highlight::Scanner;
using veltrin::highlight::Token;

// Each generator appends whole blocks until its text reaches 1 << 20 bytes, so the final size
// overshoots by up to one block. Throughput uses the real UTF-8 size, not this constant.
constexpr std::size_t kSize = 1 << 20;

// The UTF-8 text is kept only for its byte count. The lines are views into text, so text must stay
// unchanged while they are used.
struct Source {
    std::string utf8;
    std::u16string text;
    std::vector<std::u16string_view> lines;
};

// Converts once to UTF-16 and cuts at each '\n', dropping the newline. "a\nb" gives "a" and "b".
// "a\n" gives only "a", since the loop stops once start reaches the end. "a\n\nb" gives an empty
// middle line, because find returns start itself.
Source split(std::string utf8) {
    Source s{std::move(utf8), {}, {}};
    s.text = veltrin::utf8ToUtf16(s.utf8);
    std::size_t start = 0;
    while (start < s.text.size()) {
        std::size_t end = s.text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = s.text.size();
        s.lines.push_back(std::u16string_view(s.text).substr(start, end - start));
        start = end + 1;
    }
    return s;
}

// Takes the next number of the generator modulo the item count, so items must not be empty. Each
// generator uses a fixed seed, so the generated file is the same on every run as long as the calls
// keep their order.
template <class T>
const T& pick(std::mt19937& random, const std::vector<T>& items) {
    return items[random() % items.size()];
}

std::string cppSource() {
    std::mt19937 random(1);
    const std::vector<std::string> types = {"int",          "std::string",      "auto",
                                            "const Token&", "std::vector<int>", "double",
                                            "bool",         "Scanner"};
    const std::vector<std::string> names = {"count", "lineStart", "tokens", "grammar", "state",
                                            "index", "result",    "buffer", "offset",  "mode"};
    const std::vector<std::string> calls = {"push_back", "size",  "find",  "substr", "emplace_back",
                                            "scan",      "reset", "begin", "end"};
    std::string out = "#include <string>\n#include <vector>\n\nnamespace demo {\n\n";
    int fn = 0;
    while (out.size() < kSize) {
        out += "/**\n * Computes the value for entry " + std::to_string(fn) +
               ", returning \"none\" when\n * nothing applies. See the notes on caching.\n */\n";
        out += pick(random, types) + " Function" + std::to_string(fn++) + "(" +
               pick(random, types) + " " + pick(random, names) + ", int limit) {\n";
        // Gives 5 to 19 statements per function.
        const int statements = 5 + static_cast<int>(random() % 15);
        for (int i = 0; i < statements; ++i) {
            const std::string& a = pick(random, names);
            const std::string& b = pick(random, names);
            switch (random() % 7) {
                case 0:
                    out += "    " + pick(random, types) + " " + a + " = " + b + "." +
                           pick(random, calls) + "(" + std::to_string(random() % 1000) + ");\n";
                    break;
                case 1:
                    out += "    if (" + a + " < limit && " + b +
                           " != nullptr) {  // bounds\n        return " + a + ";\n    }\n";
                    break;
                case 2:
                    out += "    for (int i = 0; i < " + a + ".size(); ++i) " + b + " += i * 0x" +
                           std::to_string(random() % 100) + "F;\n";
                    break;
                case 3:
                    // The emitted line is log("value of count is \"%d\"\n", count); for a =
                    // "count".
                    out += "    log(\"value of " + a + " is \\\"%d\\\"\\n\", " + a + ");\n";
                    break;
                case 4:
                    out += "    " + a + " = static_cast<double>(" + b + ") * 1.5e3 + 'x';\n";
                    break;
                case 5:
                    out += "    // TODO: replace " + a + " with " + b + " once it is ready\n";
                    break;
                default:
                    out += "    while (" + a + "-- > 0) { " + b + "." + pick(random, calls) +
                           "(); }  /* fast path */\n";
            }
        }
        out += "    return " + pick(random, names) + ";\n}\n\n";
    }
    out += "}  // namespace demo\n";
    return out;
}

// Each record ends in "},", and the closing "{}" lets the array end without a trailing comma.
std::string jsonSource() {
    std::mt19937 random(2);
    const std::vector<std::string> keys = {"id",   "name",       "email",   "active", "score",
                                           "tags", "created_at", "address", "city",   "zip"};
    std::string out = "[\n";
    int record = 0;
    while (out.size() < kSize) {
        out += "  {\n";
        out += "    \"id\": " + std::to_string(record++) + ",\n";
        // The name value carries escaped quotes, e.g. "User \"42\"".
        out += "    \"name\": \"User \\\"" + std::to_string(random() % 10000) + "\\\"\",\n";
        out += "    \"active\": " + std::string(random() % 2 ? "true" : "false") + ",\n";
        // Produces exponent numbers such as 417.38e-2, or 417.5e-2 when the second draw is below
        // 10.
        out += "    \"score\": " + std::to_string(random() % 1000) + "." +
               std::to_string(random() % 100) + "e-2,\n";
        out += "    \"tags\": [\"" + pick(random, keys) + "\", \"" + pick(random, keys) +
               "\", null],\n";
        out += "    \"address\": {\"city\": \"Town " + std::to_string(random() % 500) +
               "\", \"zip\": \"" + std::to_string(10000 + random() % 90000) + "\"}\n";
        out += "  },\n";
    }
    out += "  {}\n]\n";
    return out;
}

// Each section has a heading, inline code, a link, an autolink, a bulleted and a numbered list, an
// image, a quote, a fenced cpp block spanning lines, inline HTML and a rule.
std::string markdownSource() {
    std::mt19937 random(3);
    const std::vector<std::string> words = {
        "the", "highlighter", "scans",  "each", "line",  "state", "grammar",   "quickly",
        "and", "keeps",       "tokens", "for",  "every", "view",  "repository"};
    // Captures random by reference, so sentences advance the same generator as the other picks.
    auto sentence = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            if (i)
                s += ' ';
            s += pick(random, words);
        }
        return s;
    };
    std::string out;
    int section = 0;
    while (out.size() < kSize) {
        out += "## Section " + std::to_string(section++) + "\n\n";
        // section was already incremented for the heading, so the first section is titled "Section
        // 0" while its link and code block use 1.
        out += sentence(12) + " `" + pick(random, words) + "()` " + sentence(8) +
               " [link](https://example.com/" + std::to_string(section) + ") " + sentence(6) +
               ".\n";
        out += sentence(14) + " <https://example.org> " + sentence(10) + ".\n\n";
        out += "- " + sentence(6) + "\n- " + sentence(5) + " ![image](img.png)\n1. " + sentence(7) +
               "\n\n";
        out += "> " + sentence(10) + "\n\n";
        out += "```cpp\nint main() {\n    return " + std::to_string(section) + ";\n}\n```\n\n";
        out += sentence(20) + " <b>" + pick(random, words) + "</b>.\n\n---\n\n";
    }
    return out;
}

// One Scanner is reused across iterations. Resetting its state to 0 makes each pass start like a
// fresh file, and every later line is scanned with the state the previous line left. count sums
// tokens.size() after each line.
void scanAll(benchmark::State& bench, const Source& source, const Grammar& grammar) {
    Scanner scanner(grammar);
    std::vector<Token> tokens;
    std::size_t count = 0;
    for (auto _ : bench) {
        scanner.setState(0);
        for (std::u16string_view line : source.lines) {
            scanner.scan(line, tokens);
            count += tokens.size();
        }
        benchmark::DoNotOptimize(count);
    }
    // The rate is reported per byte of UTF-8 source, although the scan runs over UTF-16.
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                            static_cast<std::int64_t>(source.utf8.size()));
    // count accumulates over every iteration, so dividing by the iteration count gives tokens per
    // full pass.
    bench.counters["tokens"] = static_cast<double>(count) / static_cast<double>(bench.iterations());
}

void BM_HighlightCpp(benchmark::State& bench) {
    // Static, so the 1 MiB text is generated and converted once per process even when the
    // benchmark function is entered several times. The grammar lookup is dereferenced unchecked,
    // so these paths must map to a grammar.
    static const Source source = split(cppSource());
    scanAll(bench, source, *veltrin::highlight::grammarForPath("demo.cpp"));
}

void BM_HighlightJson(benchmark::State& bench) {
    static const Source source = split(jsonSource());
    scanAll(bench, source, *veltrin::highlight::grammarForPath("data.json"));
}

void BM_HighlightMarkdown(benchmark::State& bench) {
    static const Source source = split(markdownSource());
    scanAll(bench, source, *veltrin::highlight::grammarForPath("notes.md"));
}

// The same C++ file matched rule by rule at each position, the plain way
// of scanning: the baseline the joined alternation is measured against.
void BM_HighlightCppRuleByRule(benchmark::State& bench) {
    // Builds its own static copy of the same C++ text; the same seed makes it identical to
    // BM_HighlightCpp's input.
    static const Source source = split(cppSource());
    const Grammar& grammar = *veltrin::highlight::grammarForPath("demo.cpp");
    std::size_t count = 0;
    for (auto _ : bench) {
        // Starts every pass at state 0, as scanAll does with setState(0), and passes the state
        // along from line to line.
        std::int64_t state = 0;
        for (std::u16string_view line : source.lines)
            count += veltrin::highlight::detail::scanRuleByRule(grammar, state, line).size();
        benchmark::DoNotOptimize(count);
    }
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                            static_cast<std::int64_t>(source.utf8.size()));
}

// Results are reported in milliseconds per iteration.
BENCHMARK(BM_HighlightCpp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightMarkdown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HighlightCppRuleByRule)->Unit(benchmark::kMillisecond);

}  // namespace
