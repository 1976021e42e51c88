/*
 * Checks the plug-in folder settings the front ends start from and how a folder picked in a
 * chooser is stored. It covers the defaults, the caption FolderCaption builds from a setting, and
 * AcceptChosenFolder, which must keep the picked path byte for byte.
 */
#include "cleanup/folders.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace vantorel {
namespace {

using platform::PathFromUtf8;
using platform::PathToUtf8;

TEST(FolderSettings, StartWithTheVendorFolderBelowEachShownRoot)
{
    const FolderSettings s = DefaultFolderSettings();

    EXPECT_EQ(FolderCaption(s.vst3), "Search for VST3 plugins in: C:\\Program Files\\Common Files\\VST3\\Universal Audio");
    EXPECT_EQ(FolderCaption(s.vst2),
              "Search for VST2 plugins in: C:\\Program Files\\Steinberg\\VSTPlugins\\Universal Audio");
    EXPECT_EQ(FolderCaption(s.aax),
              "Search for AAX plugins in: C:\\Program Files\\Common Files\\Avid\\Audio\\Plug-Ins\\Universal Audio");
    EXPECT_EQ(s.vst3.chooserTitle, "Choose VST3 Folder");
    EXPECT_EQ(s.vst2.chooserTitle, "Choose VST Folder");
    EXPECT_EQ(s.aax.chooserTitle, "Choose AAX Folder");
    EXPECT_TRUE(s.vst3.shown && s.vst2.shown && s.aax.shown);

    // AU and LUNA get nothing appended and stay hidden.
    EXPECT_TRUE(s.au.folder.empty());
    EXPECT_TRUE(s.luna.folder.empty());
    EXPECT_FALSE(s.au.shown || s.luna.shown);
    // An empty folder still yields the whole prefix, so the caption ends in a space.
    EXPECT_EQ(FolderCaption(s.au), "Search for AU plugins in: ");
    EXPECT_EQ(s.au.chooserTitle, "Choose AU Folder");
    EXPECT_EQ(FolderCaption(s.luna), "Search for LUNA plugins in: ");
    EXPECT_EQ(s.luna.chooserTitle, "Choose Luna Plugins Folder");
}

TEST(FolderSettings, ChosenFolderIsTakenExactlyAsReturned)
{
    FolderSetting vst3 = DefaultFolderSettings().vst3;
    // The picks are a path already ending in the vendor folder, a bare folder, one with a trailing
    // separator and one with forward slashes. None is normalised, so each caption ends with
    // exactly the text given.
    for (const char* chosen : {"D:\\Plugins\\VST3\\Universal Audio", "D:\\Plugins", "D:\\Plugins\\", "E:/Mixed/Seps"}) {
        AcceptChosenFolder(vst3, PathFromUtf8(chosen));
        EXPECT_EQ(PathToUtf8(vst3.folder), chosen);
        EXPECT_EQ(FolderCaption(vst3), std::string("Search for VST3 plugins in: ") + chosen);
    }
}

}  // namespace
}  // namespace vantorel
