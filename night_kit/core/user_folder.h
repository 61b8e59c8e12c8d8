#pragma once

// Where a program keeps a file the user changes. Beside the program when it can write there (a
// portable folder, a build tree); otherwise, as installed in a system folder, in the per-user
// folder velmora/<program>/ under APPDATA, else LOCALAPPDATA, else the home folder.

#include <QString>

#include <functional>

namespace velmora {

// velmora/<program> under APPDATA, else LOCALAPPDATA (each when set and not empty), else under
// `home`. `env` reads an environment variable.
QString user_folder(const QString &program, const std::function<QString(const char *)> &env,
                    const QString &home);

// Whether write_file_atomic can write `path`: it is a regular file that opens for writing, or its
// folder takes a new file (tried with a file made and removed at once). A name that holds
// anything but a regular file is not written.
bool can_write_file(const QString &path);

// The file `name` in `program_dir` when it can be written there, else in `user_dir`, which is made
// when missing.
QString writable_file_path(const QString &program_dir, const QString &user_dir,
                           const QString &name);

} // namespace velmora
