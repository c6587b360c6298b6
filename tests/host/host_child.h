// host_child.h: runs vishost as a child process for the host's tests, in a
// scratch folder of the test's own, and collects its exit code and output.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace hosttest {

struct ChildResult {
    int status = -1;  // exit code, or -1 when the child did not exit normally
    std::string out, err;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// A fresh scratch folder for the running test: BX_TEST_TMP/<prefix>_<test>_<pid>.
inline std::string ScratchDir(const std::string& prefix) {
    mkdir(BX_TEST_TMP, 0755);
    std::string dir = std::string(BX_TEST_TMP) + "/" + prefix + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(getpid());
    std::system(("rm -rf '" + dir + "'").c_str());
    mkdir(dir.c_str(), 0755);
    return dir;
}

// Starts `program` (BX_BIN_DIR/vishost by default) with args in folder dir,
// its output going to dir/child.stdout and dir/child.stderr; env holds
// NAME=VALUE settings (a value-less "NAME" unsets it); XDG_CONFIG_HOME is
// dir/xdg-config unless env sets it. With `group` the child
// leads a process group of its own, as a terminal's foreground job does.
inline pid_t StartChild(const std::string& dir, std::vector<std::string> args, const std::vector<std::string>& env = {},
                        std::string program = std::string(BX_BIN_DIR) + "/vishost", bool group = false) {
    std::string out = dir + "/child.stdout", err = dir + "/child.stderr";
    pid_t pid = fork();
    if (pid == 0) {
        if (group) setpgid(0, 0);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        // vishost's settings file stays in the folder (env may name another).
        setenv("XDG_CONFIG_HOME", (dir + "/xdg-config").c_str(), 1);
        for (const std::string& kv : env) {
            std::size_t eq = kv.find('=');
            if (eq == std::string::npos)
                unsetenv(kv.c_str());
            else
                setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
        }
        std::vector<char*> argv{program.data()};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for a child StartChild started in dir and collects what it wrote.
inline ChildResult WaitChild(const std::string& dir, pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    ChildResult r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(dir + "/child.stdout");
    r.err = ReadFile(dir + "/child.stderr");
    return r;
}

// Runs `program` as StartChild does and waits for it.
inline ChildResult RunChild(const std::string& dir, std::vector<std::string> args,
                            const std::vector<std::string>& env = {},
                            std::string program = std::string(BX_BIN_DIR) + "/vishost") {
    return WaitChild(dir, StartChild(dir, std::move(args), env, std::move(program)));
}

inline std::string FakePlugin() { return std::string(BX_BIN_DIR) + "/fake_vis.so"; }

// Copies the built files `names` from BX_BIN_DIR into dir; false if one is missing.
inline bool CopyBuilt(const std::string& dir, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::ifstream in(std::string(BX_BIN_DIR) + "/" + name, std::ios::binary);
        if (!in) return false;
        std::ofstream(dir + "/" + name, std::ios::binary) << in.rdbuf();
    }
    return true;
}

// Copies vis_ondrel.so and the data files the build puts beside it (models,
// images, shade tables) into dir, so the plug-in runs from there with its own
// plugin.ini. Returns the copied plug-in's path, or "" when it is not built.
inline std::string CopyOndrel(const std::string& dir) {
    std::vector<std::string> names{"vis_ondrel.so"};
    if (DIR* d = opendir(BX_BIN_DIR)) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            std::size_t dot = name.rfind('.');
            std::string ext = dot == std::string::npos ? "" : name.substr(dot);
            for (const char* data : {".bxo", ".pcx", ".bmp", ".lbm", ".iff", ".pak", ".blk", ".3df", ".tab"})
                if (ext == data) names.push_back(name);
        }
        closedir(d);
    }
    return CopyBuilt(dir, names) ? dir + "/vis_ondrel.so" : "";
}

}  // namespace hosttest
