#pragma once
// The file-system object on real files that also keeps a line for each change it is asked for
// ("CreateFolder <path>", "CopyFile <source> -> <destination>", "MoveFile <source> -> <destination>",
// "DeleteFile <spec>", "SetReadOnly <path> True|False"), so a test sees the order of a program's steps as well as their effect.

#include "os/DiskFileSystemObject.h"

#include <string>
#include <vector>

namespace os::testing {

class RecordingFileSystemObject : public os::DiskFileSystemObject {
public:
    void CreateFolder(std::string_view path) override {
        calls.push_back("CreateFolder " + std::string(path));
        DiskFileSystemObject::CreateFolder(path);
    }
    void CopyFile(std::string_view source, std::string_view destination, bool overwrite) override {
        calls.push_back("CopyFile " + std::string(source) + " -> " + std::string(destination));
        DiskFileSystemObject::CopyFile(source, destination, overwrite);
    }
    void MoveFile(std::string_view source, std::string_view destination) override {
        calls.push_back("MoveFile " + std::string(source) + " -> " + std::string(destination));
        DiskFileSystemObject::MoveFile(source, destination);
    }
    void DeleteFile(std::string_view fileSpec, bool force) override {
        calls.push_back("DeleteFile " + std::string(fileSpec));
        DiskFileSystemObject::DeleteFile(fileSpec, force);
    }
    void SetReadOnly(std::string_view path, bool readOnly) override {
        calls.push_back("SetReadOnly " + std::string(path) + (readOnly ? " True" : " False"));
        DiskFileSystemObject::SetReadOnly(path, readOnly);
    }

    std::vector<std::string> calls;
};

} // namespace os::testing
