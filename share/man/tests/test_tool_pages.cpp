// The command-line tools' --help, --version and manual pages: the help names every form of the
// usage lines the errors quote, and each tool's page names every option and argument of its help.

#include "tests/run_tool.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace {

using velmora::test::console_text;
using velmora::test::lf_text;
using velmora::test::read_whole_file;
using velmora::test::ToolRun;

struct Tool
{
    const char *name;
    const char *path;
    // Command lines refused with a usage line on standard error, one per form.
    std::vector<std::vector<std::string>> usage_errors;
};

const Tool TOOLS[] = {
    { "sky-events", SKY_EVENTS, { {}, { "--nights", "2", "--tz", "UTC", "51.5" } } },
    { "wmm-point", WMM_POINT, { {} } },
    { "exposcope-calc", EXPOSCOPE_CALC, { {} } },
};

ToolRun run(const Tool &tool, const std::vector<std::string> &args)
{
    const ToolRun r = velmora::test::run_tool(tool.path, args);
    if (r.status == -1)
        ADD_FAILURE() << "cannot run " << tool.path;
    return r;
}

std::string help_of(const Tool &tool)
{
    return lf_text(run(tool, { "--help" }).out);
}

// Blanks and line ends made single spaces, so a wrapped line compares with an unwrapped one.
std::string collapsed(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out += blank ? ' ' : c;
    }
    return out;
}

bool word_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
}

// Every option of a help text: "-x" or "--name" standing alone as a word.
std::set<std::string> options_of(const std::string &help)
{
    std::set<std::string> options;
    for (std::size_t i = 0; i < help.size(); ++i) {
        if (help[i] != '-' || (i > 0 && word_char(help[i - 1])))
            continue;
        std::size_t end = i + (help.compare(i, 2, "--") == 0 ? 2 : 1);
        if (end >= help.size() || !std::islower(static_cast<unsigned char>(help[end])))
            continue;
        while (end < help.size() && word_char(help[end]))
            ++end;
        options.insert(help.substr(i, end - i));
        i = end;
    }
    return options;
}

// The arguments named in the usage lines (those up to the first empty line): the words between
// blanks, brackets and bars written in capitals, such as LAT, YYYY-MM-DD, +HH:MM or COF_FILE.
std::set<std::string> arguments_of(const std::string &help)
{
    const std::string usage = help.substr(0, help.find("\n\n"));
    std::set<std::string> arguments;
    std::string word;
    for (std::size_t i = 0; i <= usage.size(); ++i) {
        const char c = i < usage.size() ? usage[i] : ' ';
        if (!std::isspace(static_cast<unsigned char>(c))
            && std::string("[]()|").find(c) == std::string::npos) {
            word += c;
            continue;
        }
        int capitals = 0;
        bool small = false;
        for (const char w : word) {
            capitals += std::isupper(static_cast<unsigned char>(w)) != 0;
            small = small || std::islower(static_cast<unsigned char>(w)) != 0;
        }
        if (capitals >= 2 && !small)
            arguments.insert(word);
        word.clear();
    }
    return arguments;
}

// A manual page's source as its reader sees the words: "\-" is "-", font changes are dropped.
std::string page_words(const std::string &source)
{
    std::string out;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\\' && i + 1 < source.size()) {
            if (source[i + 1] == '-') {
                out += '-';
                ++i;
                continue;
            }
            if (source[i + 1] == 'f' && i + 2 < source.size()) {
                i += 2;
                continue;
            }
        }
        out += source[i];
    }
    return out;
}

// Whether `word` stands in `text` as a word of its own ("-h" is not in "--help").
bool names(const std::string &text, const std::string &word)
{
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !word_char(text[at - 1])) && (end == text.size() || !word_char(text[end])))
            return true;
    }
    return false;
}

TEST(ToolPages, HelpAndVersionOnStandardOutput)
{
    for (const Tool &tool : TOOLS) {
        SCOPED_TRACE(tool.name);
        const ToolRun help = run(tool, { "--help" });
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(lf_text(help.out).rfind(std::string("usage: ") + tool.name + " ", 0), 0u)
                << help.out;
        const ToolRun short_help = run(tool, { "-h" });
        EXPECT_EQ(short_help.status, 0);
        EXPECT_EQ(short_help.out, help.out);
        EXPECT_EQ(short_help.err, "");
        const ToolRun version = run(tool, { "--version" });
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, console_text(std::string(tool.name) + " " + VELMORA_VERSION + "\n"));
        EXPECT_EQ(version.err, "");
    }
}

// The usage line an error quotes is one of the help's forms (the help may wrap it).
TEST(ToolPages, HelpShowsEveryUsageTheErrorsQuote)
{
    for (const Tool &tool : TOOLS) {
        const std::string help = collapsed(help_of(tool));
        for (const std::vector<std::string> &args : tool.usage_errors) {
            SCOPED_TRACE(std::string(tool.name) + " with " + std::to_string(args.size())
                         + " arguments");
            const ToolRun refused = run(tool, args);
            EXPECT_EQ(refused.status, 2);
            const std::string err = lf_text(refused.err);
            const std::size_t usage = err.find("usage: ");
            ASSERT_NE(usage, std::string::npos) << err;
            const std::string form = err.substr(usage + 7, err.find('\n', usage) - usage - 7);
            EXPECT_NE(help.find(form), std::string::npos) << form << "\nnot in:\n" << help;
        }
    }
}

TEST(ToolPages, PageNamesEveryOptionAndArgumentOfTheHelp)
{
    for (const Tool &tool : TOOLS) {
        SCOPED_TRACE(tool.name);
        const std::string help = help_of(tool);
        const std::set<std::string> options = options_of(help);
        // The extraction itself: every tool has these, so an empty set cannot pass unnoticed.
        for (const char *common : { "--help", "-h", "--version" })
            EXPECT_EQ(options.count(common), 1u) << common;
        const std::string page_file = std::string(MAN_PAGES) + "/" + tool.name + ".1";
        const std::string page = page_words(read_whole_file(page_file));
        ASSERT_FALSE(page.empty()) << "cannot read " << page_file;
        for (const std::string &option : options)
            EXPECT_TRUE(names(page, option)) << option << " is not in " << page_file;
        for (const std::string &argument : arguments_of(help))
            EXPECT_TRUE(names(page, argument)) << argument << " is not in " << page_file;
    }
}

// The word finders on a help text of their own, so that a loose finder cannot hide a missing
// option behind a longer one.
TEST(ToolPages, WordFinders)
{
    const std::string help = "usage: t LAT [--from YYYY-MM-DD] (--tz ZONE | --utc-offset +HH:MM)\n"
                             "       t --help | -h\n\n"
                             "  --from DATE  the time-zone database, -HH:MM west\n";
    EXPECT_EQ(options_of(help),
              (std::set<std::string> { "--from", "--tz", "--utc-offset", "--help", "-h" }));
    EXPECT_EQ(arguments_of(help),
              (std::set<std::string> { "LAT", "YYYY-MM-DD", "ZONE", "+HH:MM" }));
    const std::string page
            = page_words(".BR \\-\\-help | \\-h\n.BI \\-\\-tz \" ZONE\"\n\\fIYYYY\\-MM\\-DD\\fP\n");
    EXPECT_TRUE(names(page, "-h"));
    EXPECT_TRUE(names(page, "YYYY-MM-DD"));
    EXPECT_TRUE(names(page, "--tz"));
    EXPECT_FALSE(names(page, "--from"));
    EXPECT_FALSE(names("--utc-offset", "--utc"));
    EXPECT_FALSE(names("--help", "-h"));
    EXPECT_FALSE(names("--tzone", "--tz"));
}

} // namespace
