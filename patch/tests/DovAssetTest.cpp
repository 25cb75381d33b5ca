// Tests that the patch facade's version-file format is the one process-wide setting the launcher and
// the resource loaders use.
#include "patch/DovAsset.h"

#include <gtest/gtest.h>

namespace angler {
namespace {

TEST(DovAsset, VersionFileFormatIsSharedWithTheLowerLayers) {
    SetVersionFileFormat(VersionFileType::Default);
    EXPECT_EQ(DovAsset::GetVersionFileFormat(), DovAsset::VersionFileType::Default);
    SetVersionFileFormat(VersionFileType::V2);  // as the launcher does
    EXPECT_EQ(DovAsset::GetVersionFileFormat(), DovAsset::VersionFileType::V2);
    DovAsset::SetVersionFileFormat(DovAsset::VersionFileType::V1);
    EXPECT_EQ(GetVersionFileFormat(), VersionFileType::V1);
    SetVersionFileFormat(VersionFileType::Default);
}

TEST(DovAsset, VersionFileTypeNumbers) {
    EXPECT_EQ(static_cast<int>(DovAsset::VersionFileType::Default), 0);
    EXPECT_EQ(static_cast<int>(DovAsset::VersionFileType::V1), 1);
    EXPECT_EQ(static_cast<int>(DovAsset::VersionFileType::V2), 2);
    EXPECT_EQ(VersionFileTypeFromInt(3), VersionFileType::Default);
    EXPECT_EQ(VersionFileTypeFromInt(-1), VersionFileType::Default);
    EXPECT_EQ(VersionFileTypeFromInt(1), VersionFileType::V1);
}

}  // namespace
}  // namespace angler
