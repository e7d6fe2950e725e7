// The pictures in docs/ show the game as it looks today: each is drawn again from the run that
// docs/pictures.txt gives for it and compared with the file, pixel by pixel, so that a change
// in the looks without new pictures fails. scripts/docs redraws them all.
#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Support.h"

namespace {

namespace fs = std::filesystem;

const fs::path DocsDir = fs::path(SNACK_TESTS_DIR) / ".." / "docs";

// One line of docs/pictures.txt: the picture, the frame it shows, the run's options; or the
// browser page's picture, whose frame is "page", at a window size with a query.
struct Picture {
    std::string file;
    long long frame = 0;
    std::string options;
    bool page = false;
};

void PrintTo(const Picture& picture, std::ostream* out) {
    *out << picture.file;
}

std::vector<Picture> ListedPictures(bool withPages = false) {
    std::vector<Picture> pictures;
    std::ifstream list(DocsDir / "pictures.txt");
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Picture picture;
        std::string frame;
        words >> picture.file >> frame;
        picture.page = frame == "page";
        if (!picture.page) picture.frame = std::atoll(frame.c_str());
        std::getline(words >> std::ws, picture.options);
        if (withPages || !picture.page) pictures.push_back(picture);
    }
    return pictures;
}

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// False when the file is not a PNG that can be read.
bool ReadPng(const fs::path& path, Pixels& out) {
    int channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> data(
        stbi_load(path.c_str(), &out.width, &out.height, &channels, 4), stbi_image_free);
    if (!data) return false;
    out.rgba.assign(data.get(), data.get() + static_cast<size_t>(out.width) * out.height * 4);
    return true;
}

class DocPicture : public ::testing::TestWithParam<Picture> {};

TEST_P(DocPicture, IsWhatTheGameDrawsToday) {
    const Picture& picture = GetParam();
    const fs::path dir = testing_support::FreshTestFolder("snack-docs-");
    const fs::path drawn = dir / picture.file;
    const std::string frame = std::to_string(picture.frame);
    int code = -1;
    const std::string said = testing_support::CommandOutput(
        std::string(SNACK_APP_PATH) + " --headless --quiet " + picture.options + " --frames " +
            frame + " --screenshot " + frame + ":" + drawn.string() + " 2>&1 >/dev/null",
        code);
    ASSERT_EQ(code, 0) << said;

    const std::string redraw = "; run scripts/docs to redraw the pictures, and commit them";
    Pixels want, got;
    ASSERT_TRUE(ReadPng(DocsDir / picture.file, want))
        << "docs/" << picture.file << " is missing or not a PNG" << redraw;
    ASSERT_TRUE(ReadPng(drawn, got)) << said;
    ASSERT_TRUE(want.width == got.width && want.height == got.height)
        << "docs/" << picture.file << " is " << want.width << "x" << want.height
        << ", the game draws it " << got.width << "x" << got.height << redraw;
    long differing = 0;
    long first = -1;
    for (size_t i = 0; i < want.rgba.size(); i += 4)
        if (!std::equal(&want.rgba[i], &want.rgba[i] + 4, &got.rgba[i])) {
            if (first < 0) first = static_cast<long>(i / 4);
            ++differing;
        }
    EXPECT_EQ(differing, 0) << "docs/" << picture.file << " differs from what frame " << frame
                            << " of '" << picture.options << "' draws today in " << differing
                            << " pixels (the first at x " << first % want.width << ", y "
                            << first / want.width << ")" << redraw;
    fs::remove_all(dir);
}

// The test's name after the picture's: view-bite.png is view_bite.
std::string PictureName(const ::testing::TestParamInfo<Picture>& info) {
    std::string name = info.param.file.substr(0, info.param.file.rfind('.'));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Docs, DocPicture, ::testing::ValuesIn(ListedPictures()), PictureName);

TEST(DocPictures, EveryPictureInDocsIsListedWithItsRun) {
    std::vector<std::string> listed;
    for (const Picture& picture : ListedPictures(true)) {
        if (!picture.page) {
            EXPECT_GT(picture.frame, 0) << picture.file << ": the frame it shows";
        }
        EXPECT_FALSE(picture.options.empty()) << picture.file << ": the run that draws it";
        listed.push_back(picture.file);
    }
    // The balance report's page is drawn by a browser, from a sweep: not a frame of the game.
    for (const auto& entry : fs::directory_iterator(DocsDir)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png" || name == "sweep-report.png") continue;
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
            << "docs/" << name << " is not in docs/pictures.txt";
    }
}

}  // namespace
