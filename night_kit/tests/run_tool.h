#pragma once

// Runs a command-line tool of the project, as a test sees it: its exit status and what it wrote to
// standard output and standard error. POSIX only; no shell, so arguments pass unchanged.

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace velmora::test {

struct ToolRun
{
    int status = -1; // -1: it could not be started or did not exit normally
    std::string out, err;
};

inline std::string read_whole_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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

} // namespace velmora::test
