// A VARN file made by the builder, written to a temporary directory and loaded, for the tests of
// the conversion into the model.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "model/yorl_data.h"
#include "support/files.h"
#include "support/recording_sink.h"
#include "support/varn_builder.h"
#include "varn/varn_convert.h"
#include "varn/varn_load.h"

namespace varn_convert_test {

/// A loaded state with its sink and its file, and a model to convert into.
struct LoadedFile {
    test_support::TempDir dir;
    test_support::RecordingSink sink;
    VarnState state{sink};
    YORLData model;

    ~LoadedFile() { varn_release(state); }

    /// Loads a map file made from map; false when the load failed.
    bool load_map(const test_support::VarnMapDesc& map) {
        const std::string path = dir.file("test.map");
        test_support::write_file(path, test_support::varn_map_file(map));
        return !read_varn_file(state, path, VarnFileKind::map).failed();
    }
    /// Loads a scenario file made from scenario, stored packed; false when the load failed.
    bool load_scenario(const test_support::VarnScenarioDesc& scenario) {
        const std::string path = dir.file("test.scn");
        test_support::write_file(path, test_support::varn_scenario_file(scenario, {true}));
        return !read_varn_file(state, path, VarnFileKind::scenario).failed();
    }
};

}  // namespace varn_convert_test
