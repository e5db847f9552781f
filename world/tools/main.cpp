// kestrune-content: turns the readable sources of a content folder into the
// binary files the game reads. It changes into the content folder, loads its
// configuration, game-data tables and texts as the game does, reads
// Source/Locations/*.txt (one location each) and Source/world.txt, checks them
// against the tables, the scripts under Data/Scripts/ and each other, and writes
// Data/Locations/<file>.map and Data/<world file> under the output folder (the
// content folder itself when none is given). Nothing is written unless every
// source is good. Exit codes: 0 written, 1 a source was refused (the message
// names its file and line), 2 the folder's own data could not be read or a file
// could not be written, 3 wrong arguments.
//
//   kestrune-content CONTENT_DIR [OUTPUT_DIR]

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/QVLib.h"
#include "QVLib/StringSettings.h"
#include "QVLib/qvstring.h"
#include "world/tools/CContentContext.h"
#include "world/tools/CMapSource.h"
#include "world/tools/CWorldSource.h"

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void Print(std::wostream& (*colour)(std::wostream&), const std::string& text)
{
    std::wcout << colour << qv::StrToUnicode(text) << qv::eendl;
}

int Run(const fs::path& output)
{
    CContentContext game;
    std::vector<std::string> sources;
    if (fs::is_directory("Source/Locations"))
        for (const fs::directory_entry& entry : fs::directory_iterator("Source/Locations"))
            if (entry.is_regular_file() && entry.path().extension() == ".txt")
                sources.push_back(entry.path().generic_string());
    std::sort(sources.begin(), sources.end());

    std::vector<std::unique_ptr<CMapSource>> maps;
    std::map<std::string, CMapSource*> byFile;
    for (const std::string& path : sources) {
        maps.push_back(std::make_unique<CMapSource>(path));
        CMapSource& map = *maps.back();
        if (byFile.count(map.FileName()))
            throw CContentError(path, 0, map.FileName() + " is also made by " + byFile[map.FileName()]->Path());
        byFile[map.FileName()] = &map;
    }
    CWorldSource world("Source/world.txt", byFile);
    for (const auto& map : maps)
        map->CheckPortals(world.World(), byFile);

    const fs::path locations = output / "Data" / "Locations";
    fs::create_directories(locations);
    for (const auto& map : maps)
        map->Write(locations.generic_string() + "/");
    world.Write((output / "Data").generic_string() + "/");
    Print(qv::green, "Wrote " + std::to_string(maps.size()) + " locations and the world under " +
                         output.generic_string());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    InitQVLib(false);
    std::setlocale(LC_ALL, "");
    qv::StringSettings::Instance.SetLocale();
    if (argc < 2 || argc > 3) {
        Print(qv::red, "usage: kestrune-content CONTENT_DIR [OUTPUT_DIR]");
        return 3;
    }
    std::error_code error;
    const fs::path content = fs::absolute(argv[1], error);
    const fs::path output = fs::absolute(argc == 3 ? argv[2] : argv[1], error);
    fs::current_path(content, error);
    if (error) {
        Print(qv::red, std::string("cannot work in ") + argv[1] + ": " + error.message());
        return 3;
    }
    try {
        return Run(output);
    } catch (const CContentError& e) {
        Print(qv::red, e.what());
        return 1;
    } catch (const qv::CException& e) {
        std::wcout << qv::red << e.GetMesage() << qv::eendl;
        return 2;
    } catch (const fs::filesystem_error& e) {
        Print(qv::red, e.what());
        return 2;
    }
}
