// Small packages that cover the chunk layouts: fuzzing seeds and test inputs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pkgbuild.h"

namespace pkgbuild {

/// A package whose first room's creation code calls show_debug_message
/// with a string and writes and reads global variables.
PackageBuilder Seed_HelloPackage(uint8_t version);

/// The hello package with its room in the layer format: an instance layer
/// holding one instance, an asset layer with a tile and a sprite, a tilemap
/// with flag bits in its cells and a tiled background layer.
PackageBuilder Seed_LayerRoomPackage();

struct AssetSeedOptions {
    int32_t headerMajor = 2;
    bool newAudio = false;
    /// An Ogg Vorbis file for the compressed sounds; empty: they get the wave.
    std::vector<uint8_t> oggSample;
};

/// `base` with every asset chunk (see Seed_AssetPackage); its first object
/// gets sprite 0, its timeline moments run code 0. Empty on failure.
std::vector<uint8_t> Seed_WithAssets(PackageBuilder base, const AssetSeedOptions& options);

/// The hello package with every asset chunk (TPAG, TXTR with PNG pages,
/// SPRT, BGND, FONT, SOND, AGRP, AUDO) and paths, timelines and an
/// extension; empty if the image could not be laid out.
std::vector<uint8_t> Seed_AssetPackage(const AssetSeedOptions& options);

/// Named seed images (newer and older layouts, options, languages, layer
/// rooms, asset chunks); `oggSample` as in AssetSeedOptions.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Seed_All(const std::vector<uint8_t>& oggSample = {});

}  // namespace pkgbuild
