// The window's renderer: CPU rasterisers are told from GPUs, and the choice is the player's.
#include <gtest/gtest.h>

#include "app/runtime/options.h"
#include "app/sdl/renderer_choice.h"

namespace app {
namespace {

// Mesa appears in both groups: "Mesa DRI swrast" is software while "Mesa Intel(R) UHD Graphics
// 620" is not, so the driver family's name cannot settle the answer.
TEST(RendererChoice, ToldFromTheGlRendererString) {
    struct Case {
        const char* gl;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},  // LLVM alone is no sign
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
    };
    // Streaming the string names the failing row, and EXPECT lets the remaining rows run.
    for (const Case& c : cases) EXPECT_EQ(IsSoftwareGl(c.gl), c.software) << c.gl;
}

TEST(RendererChoice, CommandLineOverride) {
    std::string error;
    // No arguments must give the same choice as an explicit "auto".
    EXPECT_EQ(ParseOptions({}, &error)->renderer, Options::RendererChoice::Auto);
    EXPECT_EQ(ParseOptions({"--renderer", "software"}, &error)->renderer, Options::RendererChoice::Software);
    EXPECT_EQ(ParseOptions({"--renderer", "gpu"}, &error)->renderer, Options::RendererChoice::Gpu);
    EXPECT_EQ(ParseOptions({"--renderer", "auto"}, &error)->renderer, Options::RendererChoice::Auto);
    // An unknown value fails the whole parse instead of falling back to Auto. The next check reads
    // the message this call leaves in error.
    EXPECT_FALSE(ParseOptions({"--renderer", "vulkan"}, &error));
    EXPECT_NE(error.find("auto, gpu or software"), std::string::npos);
    // The flag as the last argument, with no value after it, is a failure too.
    EXPECT_FALSE(ParseOptions({"--renderer"}, &error));
}

}  // namespace
}  // namespace app
