#pragma once

// Runs a command-line tool of the project, as a test sees it: its exit status and what it wrote to
// standard output and standard error. No shell, so arguments pass unchanged: posix_spawn on
// POSIX, CreateProcessW with arguments quoted for the C runtime's parser on Windows.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <atomic>
#include <filesystem>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;
#endif

namespace velmora::test {

struct ToolRun
{
    int status = -1; // -1: it could not be started or did not exit normally
    std::string out, err;
};

// What a console program of this platform writes for `text` through a text-mode stream: its
// line ends are CR LF on Windows.
inline std::string console_text(const std::string &text)
{
#ifdef _WIN32
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
#else
    return text;
#endif
}

// The lines of what a console program of this platform wrote, each ended by LF: the inverse of
// console_text, for tests that read the output line by line.
inline std::string lf_text(const std::string &text)
{
#ifdef _WIN32
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    }
    return out;
#else
    return text;
#endif
}

inline std::string read_whole_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

#ifdef _WIN32

inline std::wstring widen(const std::string &text)
{
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

// One argument quoted so that the C runtime's command-line parser gives it back unchanged:
// backslashes double only before a quote (escaped) and before the closing quote.
inline std::wstring quote_argument(const std::wstring &arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(2 * backslashes, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

inline std::string read_whole_file(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline ToolRun run_tool(const std::string &program, const std::vector<std::string> &args)
{
    ToolRun run;
    static std::atomic<int> counter { 0 };
    const std::filesystem::path base
            = std::filesystem::temp_directory_path()
              / (L"velmora_tool_run_" + std::to_wstring(GetCurrentProcessId()) + L"_"
                 + std::to_wstring(counter++));
    const std::filesystem::path out = base.wstring() + L".out";
    const std::filesystem::path err = base.wstring() + L".err";
    SECURITY_ATTRIBUTES inherit { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    const auto open_output = [&inherit](const std::filesystem::path &path) {
        return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE out_file = open_output(out);
    HANDLE err_file = open_output(err);
    HANDLE no_input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_EXISTING, 0, nullptr);
    const std::wstring wide_program = widen(program);
    std::wstring command = quote_argument(wide_program);
    for (const std::string &a : args)
        command += L" " + quote_argument(widen(a));
    STARTUPINFOW start {};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = no_input;
    start.hStdOutput = out_file;
    start.hStdError = err_file;
    PROCESS_INFORMATION process {};
    if (out_file != INVALID_HANDLE_VALUE && err_file != INVALID_HANDLE_VALUE
        && CreateProcessW(wide_program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          nullptr, &start, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code))
            run.status = int(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    for (HANDLE h : { out_file, err_file, no_input })
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    run.out = read_whole_file(out);
    run.err = read_whole_file(err);
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    std::filesystem::remove(err, ignored);
    return run;
}

#else

inline ToolRun run_tool(const std::string &program, const std::vector<std::string> &args)
{
    ToolRun run;
    char dir_template[] = "/tmp/velmora_tool_run.XXXXXX";
    const char *dir = mkdtemp(dir_template);
    if (!dir)
        return run;
    const std::string out = std::string(dir) + "/out";
    const std::string err = std::string(dir) + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all { program };
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = read_whole_file(out);
    run.err = read_whole_file(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    rmdir(dir);
    return run;
}

#endif

} // namespace velmora::test
