// A machine with the game for the program run as a subprocess: a Wine prefix of its own (the
// "Windows machine" the Linux program reads), the game and its documents folder inside it, a
// VELT package folder to start from, and a home folder, all in one temporary tree.
#pragma once

#ifndef _WIN32

#include <filesystem>
#include <string>

#include "support/TempTree.h"

#include "ProgramRun.h"

class Sandbox
{
public:
    Sandbox();

    const std::filesystem::path& Root() const { return m_tree.Root(); }
    std::filesystem::path Prefix() const { return m_tree / "prefix"; }
    // The directories as the program detects them: through the prefix's drive letter.
    std::filesystem::path GameDir() const;
    std::filesystem::path DocumentsDir() const;
    std::filesystem::path PackageDir() const { return m_tree / PackageFolder; }
    std::filesystem::path OptionsFile() const { return DocumentsDir() / "Options.ini"; }

    // Started in the package folder with the sandbox's prefix, home and locale, and with no
    // display at all.
    ProgramSetting Setting() const;

    // The system folder loses its d3d11.dll: Direct3D 11 is not there.
    void RemoveDirect3D11();
    // The registry no longer names the game and no drive holds it.
    void ForgetGame();

    TempTree& Tree() { return m_tree; }
    // The machine's run lock of the programs this sandbox runs: in a runtime folder of their
    // own, outside the folders the tests compare.
    std::filesystem::path RunLockFile() const { return m_runtime / "velt-installer.lock"; }

    static const std::string OptionsWithDirectX9;
    static const std::filesystem::path PackageFolder;

private:
    TempTree m_tree;
    TempTree m_runtime;
};

#endif // _WIN32
