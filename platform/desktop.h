// Starting companion programs and opening documents with the desktop's handler.
#pragma once

#include <string>
#include <vector>

namespace vessari {

class Desktop {
public:
    virtual ~Desktop() = default;
    // Starts a program detached, with an argument list (never through a shell). False when it did not start.
    virtual bool startProgram(const std::string& path, const std::vector<std::string>& arguments) = 0;
    // Opens a document with the desktop's handler. 0 on success, else an error number: ENOENT no such file,
    // EACCES the file cannot be read, EIO no program could be started to open it.
    virtual int openDocument(const std::string& path) = 0;
};

}  // namespace vessari
