/*
 * Maps every plug-in key the installer puts into a plug-in folder to the licence names that cover
 * it, built from four fixed tables. BuildPluginCatalogue walks kBaseKeys in order. For each key it
 * asks LicencesOf for a pair of names, taken from kTwoNames first, then kOtherName, or else the
 * key itself with an empty second. It asks HasMonoTwin whether a "(m)" key with the same pair is
 * added too. PluginCatalogue::Add refuses a key already present, so the build throws rather than
 * keep two rows for one key. ContainsKey and Items match keys exactly, case and spacing included.
 */
#include "catalogue/catalogue.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace vantorel {

namespace {

// Appended with no space: "UAD 4K Buss Compressor" gives the twin key "UAD 4K Buss Compressor(m)".
// The bench's workload finds mono builds by searching for this text with find("(m)").
constexpr std::string_view kMonoSuffix = "(m)";

// Every plug-in the installer puts into a plug-in folder, by base name. Unless it is listed in
// kWithoutMono it also comes as a mono build "<name>(m)", covered by the same licences.
constexpr std::string_view kBaseKeys[] = {
    "UAD 4K Buss Compressor", "UAD 4K Channel Strip",
    "UAD A-Type Multiband Enhancer", "UAD ADA Flanger", "UAD ADA STD-1 Stereo Tapped Delay", "UAD AKG BX 20",
    "UAD Ampeg B15N", "UAD Ampeg SVT3Pro", "UAD Ampeg SVTVR Classic", "UAD Ampeg SVTVR", "UAD Ampex ATR-102",
    "UAD AMS DMX 15-80 S", "UAD AMS Neve DFC Channel Strip", "UAD AMS RMX16 Expanded", "UAD AMS RMX16",
    "UAD Antares Auto-Tune Realtime", "UAD Auto-Tune Realtime X", "UAD Auto-Tune Realtime Access",
    "UAD Auto-Tune Realtime Advanced", "UAD API 550A", "UAD API 560", "UAD API 2500", "UAD API Preamp",
    "UAD API Vision Channel Strip Legacy", "UAD API Vision Channel Strip", "UAD Avalon VT-737sp",
    "UAD Bermuda Triangle", "UAD Brigade Chorus", "UAD bx_digital V2 Mono", "UAD bx_digital V2",
    "UAD bx_digital V3 mix", "UAD bx_digital V3", "UAD bx_masterdesk Classic", "UAD bx_masterdesk",
    "UAD bx_refinement", "UAD bx_saturator V2", "UAD bx_subsynth", "UAD bx_tuner",
    "UAD C-Suite C-Axe", "UAD C-Suite C-Vox", "UAD C-Suite C-Max", "UAD Cambridge", "UAD Capitol Chambers",
    "UAD Century Tube Channel Strip", "UAD Chandler GAV19T", "UAD Chandler Limited Curve Bender",
    "UAD Chandler Limited Zener Limiter", "UAD Cooper Time Cube", "UAD CS-1",
    "UAD Dangerous BAX EQ Master", "UAD Dangerous BAX EQ Mix", "UAD dbx 160", "UAD Diezel Herbert",
    "UAD Diezel VH4", "UAD DreamVerb", "UAD Dytronics Cyclosonic Panner", "UAD Dytronics Tri-Stereo Chorus",
    "UAD Eden WT800", "UAD elysia alpha compressor V2", "UAD elysia alpha master", "UAD elysia alpha mix",
    "UAD elysia mpressor", "UAD Empirical Labs Distressor", "UAD Empirical Labs FATSO Jr",
    "UAD Empirical Labs FATSO Sr", "UAD EMT 140", "UAD EMT 250", "UAD ENGL E646 VS", "UAD ENGL E765 RT",
    "UAD ENGL Savage 120", "UAD EP-34 Tape Echo", "UAD Eventide H910 Harmonizer",
    "UAD Fairchild 660", "UAD Fairchild 670 Legacy", "UAD Fairchild 670", "UAD Fender 55 Tweed Deluxe",
    "UAD Friedman BE100", "UAD Friedman Buxom Betty", "UAD Friedman DS40", "UAD Fuchs Overdrive Supreme 50",
    "UAD Fuchs Train II",
    "UAD Galaxy Tape Echo", "UAD Gallien Krueger 800RB",
    "UAD Harrison 32C SE", "UAD Harrison 32C", "UAD Helios Type 69 Legacy", "UAD Helios Type 69",
    "UAD Hemisphere Mic Collection", "UAD Hitsville EQ Mastering", "UAD Hitsville EQ",
    "UAD Hitsville Reverb Chambers",
    "UAD Ibanez Tube Screamer TS808",
    "UAD Korg SDD-3000",
    "UAD Lexicon 224", "UAD Lexicon 480L", "UAD Little Labs IBP", "UAD Little Labs VOG",
    "UAD LA-6176 Channel Strip",
    "UAD Maag EQ4", "UAD Maag EQ4 MS", "UAD Manley Massive Passive MST", "UAD Manley Massive Passive",
    "UAD Manley Reference Mic Preamp", "UAD Manley Variable Mu", "UAD Manley VOXBOX",
    "UAD Marshall Bluesbreaker 1962", "UAD Marshall JMP 2203", "UAD Marshall Plexi Classic",
    "UAD Marshall Plexi Super Lead 1959", "UAD Marshall Silver Jubilee 2555", "UAD MDWEQ5-3B",
    "UAD MDWEQ5-5B", "UAD Millennia NSEQ-2", "UAD Moog Multimode Filter SE", "UAD Moog Multimode Filter XL",
    "UAD Moog Multimode Filter", "UAD MXR Flanger-Doubler",
    "UAD Neve 88RS Legacy", "UAD Neve 88RS", "UAD Neve 1073 Legacy", "UAD Neve 1073",
    "UAD Neve 1073SE Legacy", "UAD Neve 1081", "UAD Neve 1081SE", "UAD Neve 1084", "UAD Neve 2254 E Dual",
    "UAD Neve 2254 E", "UAD Neve 31102", "UAD Neve 31102SE", "UAD Neve 33609 C", "UAD Neve 33609SE",
    "UAD Neve Preamp",
    "UAD Ocean Way Mic Collection 180", "UAD Ocean Way Mic Collection", "UAD Ocean Way Studios",
    "UAD OTO Biscuit 8-bit Effects", "UAD Oxford Dynamic EQ", "UAD Oxford Envolution", "UAD Oxford EQ",
    "UAD Oxford Inflator", "UAD Oxford Limiter", "UAD Oxford SuprEsser DS", "UAD Oxide Tape",
    "UAD Precision Buss Compressor", "UAD Precision Channel Strip", "UAD Precision De-Esser",
    "UAD Precision Delay Mod L", "UAD Precision Delay Mod", "UAD Precision Enhancer Hz",
    "UAD Precision Enhancer kHz", "UAD Precision Equalizer", "UAD Precision K-Stereo",
    "UAD Precision Limiter", "UAD Precision Maximizer", "UAD Precision Multiband",
    "UAD Precision Reflection Engine", "UAD Pultec EQP-1A Legacy", "UAD Pultec EQP-1A", "UAD Pultec HLF-3C",
    "UAD Pultec MEQ-5", "UAD Pultec-Pro Legacy", "UAD Pure Plate", "UAD Putnam Mic Collection 180",
    "UAD Putnam Mic Collection",
    "UAD Raw", "UAD RealVerb-Pro", "UAD Roland CE-1", "UAD Roland Dimension D", "UAD Roland RE-201",
    "UAD Shadow Hills Mastering Compressor", "UAD Shadow Hills Class A Mastering Comp",
    "UAD Softube Amp Room Half-Stack", "UAD Softube Bass Amp Room 8x10", "UAD Softube Bass Amp Room",
    "UAD Softube Metal Amp Room", "UAD Softube Vintage Amp Room", "UAD Softube Vocoder",
    "UAD Sound Machine Wood Works", "UAD Sphere Mic Collection", "UAD Sphere Mic Collection 180",
    "UAD SPL Transient Designer", "UAD SPL TwinTube", "UAD SPL Vitalizer MK2-T", "UAD SPL Vitalizer MK3-T",
    "UAD SSL E Channel Strip Legacy", "UAD SSL E Channel Strip", "UAD SSL G Bus Compressor Legacy",
    "UAD SSL G Bus Compressor", "UAD Studer A800", "UAD Studio D Chorus", "UAD Suhr PT100", "UAD Suhr SE100",
    "UAD Summit Audio TLA-100A",
    "UAD Teletronix LA-2", "UAD Teletronix LA-2A Gray", "UAD Teletronix LA-2A Legacy",
    "UAD Teletronix LA-2A Silver", "UAD Teletronix LA-3A", "UAD Thermionic Culture Vulture",
    "UAD Tonelux Tilt Live", "UAD Tonelux Tilt", "UAD Townsend Labs Sphere 180", "UAD Townsend Labs Sphere",
    "UAD Trident A-Range", "UAD TS Overdrive", "UAD Tube-Tech CL 1B mk II", "UAD Tube-Tech CL 1B",
    "UAD Tube-Tech ME 1B", "UAD Tube-Tech PE 1C",
    "UAD UA 175-B", "UAD UA 176", "UAD UA 610-A", "UAD UA 610-B", "UAD UA 1176 Rev A", "UAD UA 1176AE",
    "UAD UA 1176LN Legacy", "UAD UA 1176LN Rev E", "UAD UA 1176SE Legacy",
    "UAD V76 Preamp", "UAD Valley People Dyna-mite", "UAD Vertigo VSC-2", "UAD Vertigo VSM-3",
};

// Base keys that are built only in stereo. An entry has an effect only when it equals a kBaseKeys
// entry byte for byte. A name that differs in any character is never matched, and its key still
// gets a twin.
constexpr std::string_view kWithoutMono[] = {
    "UAD A-Type Multiband Enhancer", "UAD Auto-Tune Realtime X", "UAD bx_digital V2", "UAD bx_digital V3",
    "UAD bx_masterdesk Classic", "UAD bx_masterdesk", "UAD Dangerous BAX EQ Master",
    "UAD Ocean Way Mic Collection 180", "UAD Ocean Way Mic Collection", "UAD Putnam Mic Collection 180",
    "UAD Putnam Mic Collection", "UAD Sphere Mic Collection", "UAD Sphere Mic Collection 180",
    "UAD Townsend Labs Sphere 180", "UAD Townsend Labs Sphere",
};

// A plug-in sold under a longer name, or as part of a bundle. Every plug-in in neither table is
// licensed under its own base name.
struct OtherName {
    // key is the base name as written in kBaseKeys. licence is the one name that covers that key
    // and, through BuildPluginCatalogue, its mono twin as well.
    std::string_view key, licence;
};
// Several keys may share one licence. "UAD API 550A" and "UAD API 560" both map to "UAD API 500 EQ
// Collection", so a decision made on that one name reaches both keys and their twins together.
// Lookup is a linear scan by exact key, and the first match wins.
constexpr OtherName kOtherName[] = {
    {"UAD AKG BX 20", "UAD AKG BX 20 Spring Reverb"},
    {"UAD Ampeg B15N", "UAD Ampeg B15N Bass Amplifier"},
    {"UAD Ampeg SVT3Pro", "UAD Ampeg SVT-3 Pro Bass Amplifier"},
    {"UAD Ampeg SVTVR Classic", "UAD Ampeg SVT-VR Classic Bass Amplifier"},
    {"UAD Ampeg SVTVR", "UAD Ampeg SVT-VR Bass Amplifier"},
    {"UAD Ampex ATR-102", "UAD Ampex ATR-102 Tape Recorder"},
    {"UAD AMS DMX 15-80 S", "UAD AMS DMX 15-80 S Digital Delay and Pitch Shifter"},
    {"UAD AMS RMX16 Expanded", "UAD AMS RMX16 Expanded Digital Reverb"},
    {"UAD AMS RMX16", "UAD AMS RMX16 Digital Reverb"},
    {"UAD Auto-Tune Realtime X", "UAD Antares Auto-Tune Realtime X"},
    {"UAD API 550A", "UAD API 500 EQ Collection"},
    {"UAD API 560", "UAD API 500 EQ Collection"},
    {"UAD API 2500", "UAD API 2500 Bus Compressor"},
    {"UAD API Vision Channel Strip", "UAD API Vision Channel Strip Collection"},
    {"UAD Avalon VT-737sp", "UAD Avalon VT-737sp Channel Strip"},
    {"UAD Bermuda Triangle", "UAD Bermuda Triangle Distortion"},
    {"UAD bx_digital V2 Mono", "UAD bx_digital V2 EQ"},
    {"UAD bx_digital V2", "UAD bx_digital V2 EQ"},
    {"UAD bx_digital V3 mix", "UAD bx_digital V3 EQ Collection"},
    {"UAD bx_digital V3", "UAD bx_digital V3 EQ Collection"},
    {"UAD bx_subsynth", "UAD bx_subsynth Subharmonic Synth"},
    {"UAD C-Suite C-Axe", "UAD C-Suite C-Axe Guitar Noise Suppressor"},
    {"UAD C-Suite C-Vox", "UAD C-Suite C-Vox Noise and Ambience Reduction"},
    {"UAD C-Suite C-Max", "UAD C-Suite C-Max Limiter"},
    {"UAD Cambridge", "UAD Cambridge EQ"},
    {"UAD Chandler GAV19T", "UAD Chandler GAV19T Guitar Amplifier"},
    {"UAD Chandler Limited Curve Bender", "UAD Chandler Limited Curve Bender EQ"},
    {"UAD Cooper Time Cube", "UAD Cooper Time Cube Delay"},
    {"UAD CS-1", "UAD Precision Mix Rack Collection"},
    {"UAD Dangerous BAX EQ Master", "UAD Dangerous BAX EQ Collection"},
    {"UAD Dangerous BAX EQ Mix", "UAD Dangerous BAX EQ Collection"},
    {"UAD dbx 160", "UAD dbx 160 Compressor"},
    {"UAD Diezel Herbert", "UAD Diezel Herbert Amplifier"},
    {"UAD Diezel VH4", "UAD Diezel VH4 Amplifier"},
    {"UAD DreamVerb", "UAD DreamVerb Room Modeler"},
    {"UAD Eden WT800", "UAD Eden WT800 Bass Amplifier"},
    {"UAD elysia alpha master", "UAD elysia alpha compressor"},
    {"UAD elysia alpha mix", "UAD elysia alpha compressor"},
    {"UAD Empirical Labs Distressor", "UAD Empirical Labs EL8 Distressor Compressor"},
    {"UAD Empirical Labs FATSO Jr", "UAD Empirical Labs EL7 FATSO Compressor"},
    {"UAD Empirical Labs FATSO Sr", "UAD Empirical Labs EL7 FATSO Compressor"},
    {"UAD EMT 140", "UAD EMT 140 Plate Reverb"},
    {"UAD EMT 250", "UAD EMT 250 Digital Reverb"},
    {"UAD ENGL E646 VS", "UAD ENGL 646 VS Guitar Amplifier"},
    {"UAD ENGL E765 RT", "UAD ENGL 765 RT Guitar Amplifier"},
    {"UAD ENGL Savage 120", "UAD ENGL Savage 120 Guitar Amplifier"},
    {"UAD Fairchild 660", "UAD Fairchild Tube Limiter Collection"},
    {"UAD Fairchild 670", "UAD Fairchild Tube Limiter Collection"},
    {"UAD Fender 55 Tweed Deluxe", "UAD Fender 55 Tweed Deluxe Amplifier"},
    {"UAD Friedman BE100", "UAD Friedman Amplifiers Collection"},
    {"UAD Friedman Buxom Betty", "UAD Friedman Buxom Betty Amplifier"},
    {"UAD Friedman DS40", "UAD Friedman Amplifiers Collection"},
    {"UAD Fuchs Overdrive Supreme 50", "UAD Fuchs Overdrive Supreme 50 Amplifier"},
    {"UAD Fuchs Train II", "UAD Fuchs Train II Guitar Amplifier"},
    {"UAD Gallien Krueger 800RB", "UAD Gallien-Krueger 800RB Bass Amplifier"},
    {"UAD Harrison 32C SE", "UAD Harrison 32C EQ"},
    {"UAD Harrison 32C", "UAD Harrison 32C EQ"},
    {"UAD Helios Type 69", "UAD Helios Type 69 Preamp and EQ Collection"},
    {"UAD Hitsville EQ Mastering", "UAD Hitsville EQ Collection"},
    {"UAD Hitsville EQ", "UAD Hitsville EQ Collection"},
    {"UAD Ibanez Tube Screamer TS808", "UAD Ibanez Tube Screamer TS808 Overdrive"},
    {"UAD Korg SDD-3000", "UAD Korg SDD-3000 Digital Delay"},
    {"UAD Lexicon 224", "UAD Lexicon 224 Digital Reverb"},
    {"UAD Lexicon 480L", "UAD Lexicon 480L Digital Reverb and Effects"},
    {"UAD Little Labs IBP", "UAD Little Labs IBP Phase Alignment"},
    {"UAD Little Labs VOG", "UAD Little Labs VOG Bass Enhancer"},
    {"UAD Maag EQ4", "UAD Maag EQ4 EQ"},
    {"UAD Maag EQ4 MS", "UAD Maag Audio EQ4 MS"},
    {"UAD Manley Massive Passive MST", "UAD Manley Massive Passive EQ Collection"},
    {"UAD Manley Massive Passive", "UAD Manley Massive Passive EQ Collection"},
    {"UAD Manley Reference Mic Preamp", "UAD Manley Reference Microphone Preamplifier"},
    {"UAD Manley Variable Mu", "UAD Manley Variable Mu Limiter"},
    {"UAD Manley VOXBOX", "UAD Manley VOXBOX Channel Strip"},
    {"UAD Marshall Bluesbreaker 1962", "UAD Marshall Bluesbreaker 1962 Amplifier"},
    {"UAD Marshall JMP 2203", "UAD Marshall JMP 2203 Amplifier"},
    {"UAD Marshall Plexi Classic", "UAD Marshall Plexi Classic Amplifier"},
    {"UAD Marshall Plexi Super Lead 1959", "UAD Marshall Plexi Super Lead 1959 Amplifier"},
    {"UAD Marshall Silver Jubilee 2555", "UAD Marshall Silver Jubilee 2555 Amplifier"},
    {"UAD MDWEQ5-3B", "UAD Massenburg DesignWorks MDWEQ5 EQ"},
    {"UAD MDWEQ5-5B", "UAD Massenburg DesignWorks MDWEQ5 EQ"},
    {"UAD Millennia NSEQ-2", "UAD Millennia NSEQ-2 EQ"},
    {"UAD Moog Multimode Filter SE", "UAD Moog Multimode Filter Collection"},
    {"UAD Moog Multimode Filter XL", "UAD Moog Multimode Filter Collection"},
    {"UAD Neve 88RS", "UAD Neve 88RS Channel Strip Collection"},
    {"UAD Neve 1073", "UAD Neve 1073 Preamp and EQ Collection"},
    {"UAD Neve 1081", "UAD Neve 1081 EQ"},
    {"UAD Neve 1081SE", "UAD Neve 1081 EQ"},
    {"UAD Neve 1084", "UAD Neve 1084 Preamp and EQ"},
    {"UAD Neve 2254 E Dual", "UAD Neve Dynamics Collection"},
    {"UAD Neve 2254 E", "UAD Neve Dynamics Collection"},
    {"UAD Neve 31102", "UAD Neve 31102 EQ"},
    {"UAD Neve 31102SE", "UAD Neve 31102 EQ"},
    {"UAD Ocean Way Mic Collection 180", "UAD Ocean Way Microphone Collection"},
    {"UAD Ocean Way Mic Collection", "UAD Ocean Way Microphone Collection"},
    {"UAD Ocean Way Studios", "UAD Ocean Way Studios Room Modeler"},
    {"UAD OTO Biscuit 8-bit Effects", "UAD OTO Biscuit 8-bit Filter Effects"},
    {"UAD Oxford Envolution", "UAD Oxford Envolution Envelope Shaper"},
    {"UAD Oxford Limiter", "UAD Oxford Limiter V2"},
    {"UAD Oxide Tape", "UAD Oxide Tape Recorder"},
    {"UAD Precision Channel Strip", "UAD Precision Mix Rack Collection"},
    {"UAD Precision Delay Mod L", "UAD Precision Mix Rack Collection"},
    {"UAD Precision Delay Mod", "UAD Precision Mix Rack Collection"},
    {"UAD Precision K-Stereo", "UAD Precision K-Stereo Ambience Recovery"},
    {"UAD Precision Multiband", "UAD Precision Multiband Compressor"},
    {"UAD Precision Reflection Engine", "UAD Precision Mix Rack Collection"},
    {"UAD Pultec EQP-1A", "UAD Pultec Passive EQ Collection"},
    {"UAD Pultec HLF-3C", "UAD Pultec Passive EQ Collection"},
    {"UAD Pultec MEQ-5", "UAD Pultec Passive EQ Collection"},
    {"UAD Pure Plate", "UAD Pure Plate Reverb"},
    {"UAD Putnam Mic Collection 180", "UAD Putnam Microphone Collection"},
    {"UAD Putnam Mic Collection", "UAD Putnam Microphone Collection"},
    {"UAD Raw", "UAD Raw Distortion"},
    {"UAD RealVerb-Pro", "UAD RealVerb-Pro Room Modeler"},
    {"UAD Roland CE-1", "UAD Roland CE-1 Chorus"},
    {"UAD Roland Dimension D", "UAD Roland Dimension D Chorus"},
    {"UAD Roland RE-201", "UAD Roland RE-201 Tape Delay"},
    {"UAD Shadow Hills Class A Mastering Comp", "UAD Shadow Hills Mastering Compressor Class A"},
    {"UAD SPL TwinTube", "UAD SPL TwinTube Saturation"},
    {"UAD SSL E Channel Strip", "UAD SSL 4000 E Channel Strip Collection"},
    {"UAD SSL G Bus Compressor", "UAD SSL 4000 G Bus Compressor Collection"},
    {"UAD Studer A800", "UAD Studer A800 Tape Recorder"},
    {"UAD Suhr PT100", "UAD Suhr PT100 Amplifier"},
    {"UAD Suhr SE100", "UAD Suhr SE100 Amplifier"},
    {"UAD Summit Audio TLA-100A", "UAD Summit Audio TLA-100A Compressor"},
    {"UAD Teletronix LA-2", "UAD Teletronix LA-2A Leveler Collection"},
    {"UAD Teletronix LA-2A Gray", "UAD Teletronix LA-2A Leveler Collection"},
    {"UAD Teletronix LA-2A Silver", "UAD Teletronix LA-2A Leveler Collection"},
    {"UAD Teletronix LA-3A", "UAD Teletronix LA-3A Audio Leveler"},
    {"UAD Thermionic Culture Vulture", "UAD Thermionic Culture Vulture Distortion"},
    {"UAD Tonelux Tilt Live", "UAD Tonelux Tilt EQ"},
    {"UAD Tonelux Tilt", "UAD Tonelux Tilt EQ"},
    {"UAD Townsend Labs Sphere 180", "UAD Townsend Labs Sphere Mic Modeler"},
    {"UAD Townsend Labs Sphere", "UAD Townsend Labs Sphere Mic Modeler"},
    {"UAD Trident A-Range", "UAD Trident A-Range EQ"},
    {"UAD Tube-Tech ME 1B", "UAD Tube-Tech EQ Collection"},
    {"UAD Tube-Tech PE 1C", "UAD Tube-Tech EQ Collection"},
    {"UAD UA 175-B", "UAD UA 175B and 176 Tube Compressor Collection"},
    {"UAD UA 176", "UAD UA 175B and 176 Tube Compressor Collection"},
    {"UAD UA 610-A", "UAD UA 610-A Tube Preamp and EQ"},
    {"UAD UA 610-B", "UAD UA 610-B Tube Preamp and EQ"},
    {"UAD UA 1176 Rev A", "UAD UA 1176 Limiter Collection"},
    {"UAD UA 1176AE", "UAD UA 1176 Limiter Collection"},
    {"UAD UA 1176LN Rev E", "UAD UA 1176 Limiter Collection"},
    {"UAD LA-6176 Channel Strip", "UAD LA-6176 Signature Channel Strip"},
    {"UAD Valley People Dyna-mite", "UAD Valley People Dyna-mite Dynamics"},
    {"UAD Vertigo VSC-2", "UAD Vertigo VSC-2 Compressor"},
    {"UAD Vertigo VSM-3", "UAD Vertigo VSM-3 Saturator"},
};

// A plug-in covered by two products, mostly a collection and an older single product.
struct TwoNames {
    // first and second are both licence names for key, returned in this order as the row's two
    // slots. Either may equal the key itself: "UAD Tube-Tech CL 1B mk II" has its own key as its
    // second name.
    std::string_view key, first, second;
};
// Shared first names tie a legacy key to the same collection as its current build. "UAD Fairchild
// 670 Legacy" carries "UAD Fairchild Tube Limiter Collection" and its own "UAD Fairchild 670
// Legacy Limiter", while "UAD Fairchild 670" in kOtherName carries only that collection. "UAD
// Sphere Mic Collection" is its own first name.
constexpr TwoNames kTwoNames[] = {
    {"UAD API Vision Channel Strip Legacy", "UAD API Vision Channel Strip Collection",
     "UAD API Vision Channel Strip Legacy"},
    {"UAD Fairchild 670 Legacy", "UAD Fairchild Tube Limiter Collection",
     "UAD Fairchild 670 Legacy Limiter"},
    {"UAD Helios Type 69 Legacy", "UAD Helios Type 69 Preamp and EQ Collection",
     "UAD Helios Type 69 Legacy EQ"},
    {"UAD Moog Multimode Filter", "UAD Moog Multimode Filter Collection",
     "UAD Moog Multimode Legacy Filter"},
    {"UAD Neve 88RS Legacy", "UAD Neve 88RS Channel Strip Collection",
     "UAD Neve 88RS Legacy Channel Strip"},
    {"UAD Neve 1073 Legacy", "UAD Neve 1073 Preamp and EQ Collection",
     "UAD Neve 1073 Legacy EQ"},
    {"UAD Neve 1073SE Legacy", "UAD Neve 1073 Preamp and EQ Collection",
     "UAD Neve 1073 Legacy EQ"},
    {"UAD Neve 33609 C", "UAD Neve Dynamics Collection",
     "UAD Neve 33609 Stereo Limiter Compressor"},
    {"UAD Neve 33609SE", "UAD Neve Dynamics Collection",
     "UAD Neve 33609 Stereo Limiter Compressor"},
    {"UAD Pultec EQP-1A Legacy", "UAD Pultec Passive EQ Collection",
     "UAD Pultec EQP-1A Legacy EQ"},
    {"UAD Pultec-Pro Legacy", "UAD Pultec Passive EQ Collection",
     "UAD Pultec-Pro Legacy EQ"},
    {"UAD Sphere Mic Collection", "UAD Sphere Mic Collection",
     "Sphere Mic Collection"},
    {"UAD Sphere Mic Collection 180", "UAD Sphere Mic Collection",
     "Sphere Mic Collection 180"},
    {"UAD SSL E Channel Strip Legacy", "UAD SSL 4000 E Channel Strip Collection",
     "UAD SSL 4000 E Legacy Channel Strip"},
    {"UAD SSL G Bus Compressor Legacy", "UAD SSL 4000 G Bus Compressor Collection",
     "UAD SSL 4000 G Legacy Bus Compressor"},
    {"UAD Teletronix LA-2A Legacy", "UAD Teletronix LA-2A Leveler Collection",
     "UAD Teletronix LA-2A Legacy Leveler"},
    {"UAD Tube-Tech CL 1B mk II", "UAD Tube-Tech EQ Collection",
     "UAD Tube-Tech CL 1B mk II"},
    {"UAD Tube-Tech CL 1B", "UAD Tube-Tech EQ Collection",
     "UAD Tube-Tech CL 1B Compressor"},
    {"UAD UA 1176LN Legacy", "UAD UA 1176 Limiter Collection",
     "UAD UA 1176LN Legacy Limiter"},
    {"UAD UA 1176SE Legacy", "UAD UA 1176 Limiter Collection",
     "UAD UA 1176SE Legacy Limiter"},
};

// The counts pin the tables, so adding or dropping a row stops compilation until the number here
// changes with it. There are 222 base keys, of which 15 have no twin, so a full build holds 222 +
// 207 = 429 keys. That is the total the bench's workload splits into kept and removed.
static_assert(std::size(kBaseKeys) == 222);
static_assert(std::size(kWithoutMono) == 15);
static_assert(std::size(kOtherName) == 147);
static_assert(std::size(kTwoNames) == 20);

// Returns the key's two licence names, with the second empty when one name covers the key.
// Examples: "UAD Fairchild 670 Legacy" gives the collection and "UAD Fairchild 670 Legacy
// Limiter". "UAD Fairchild 670" gives the collection and "". "UAD Oxford EQ", in neither table,
// gives itself and "". Readers of Items skip the empty slot, as the workload does.
sarray LicencesOf(std::string_view key)
{
    // Two-name rows are searched first, and a match ends the search. A key listed here and also in
    // kOtherName would therefore always get the pair from this table.
    for (const TwoNames& row : kTwoNames) {
        if (row.key == key) return {std::string(row.first), std::string(row.second)};
    }
    // The single licence goes in the first slot and the second stays empty. Every row thus keeps
    // the same two-slot shape, so callers can loop over both names of any key without checking
    // which table it came from.
    for (const OtherName& row : kOtherName) {
        if (row.key == key) return {std::string(row.licence), std::string()};
    }
    // Fallback for a key in neither table: the plug-in is licensed under its own base name. Only
    // base keys arrive here, because BuildPluginCatalogue calls this before adding the suffix.
    return {std::string(key), std::string()};
}

// True unless the key appears in kWithoutMono. The search is linear, exact and case-sensitive over
// 15 entries. So "UAD bx_digital V2" gets no twin, while "UAD bx_digital V2 Mono" is a different
// key and gets "UAD bx_digital V2 Mono(m)".
bool HasMonoTwin(std::string_view key)
{
    return std::find(std::begin(kWithoutMono), std::end(kWithoutMono), key) == std::end(kWithoutMono);
}

}  // namespace

// Stores value under key. A duplicate throws instead of returning a flag, so a build from tables
// with a repeated key stops at the second copy. BuildPluginCatalogue does not catch the exception,
// so it also leaves that call and no catalogue is returned.
void PluginCatalogue::Add(std::string key, sarray value)
{
    // try_emplace leaves the stored row alone when the key exists: the table never replaces.
    if (!rows_.try_emplace(std::move(key), std::move(value)).second) {
        throw std::runtime_error("Duplicates not allowed");
    }
}

// The view is copied into a std::string for the lookup. The match is exact, so "uad 4k buss
// compressor", or the key with a trailing space, finds nothing.
bool PluginCatalogue::ContainsKey(std::string_view key) const
{
    return rows_.find(std::string(key)) != rows_.end();
}

// Returns a reference to the catalogue's own row, so the catalogue must outlive its use. The
// lookup uses at, which never adds an empty row for a missing key. Pass only keys that ContainsKey
// accepts, or keys taken from the catalogue's own lists.
const sarray& PluginCatalogue::Items(std::string_view key) const
{
    return rows_.at(std::string(key));
}

// A span over the static table, valid for the whole run. It lists the 222 base keys in table order
// without their "(m)" twins; a caller finds each twin by appending the suffix and asking
// ContainsKey.
std::span<const std::string_view> CatalogueBaseKeys()
{
    return kBaseKeys;
}

// Each call builds a fresh catalogue from the tables. No state is shared between calls, so two
// calls give equal catalogues.
PluginCatalogue BuildPluginCatalogue()
{
    PluginCatalogue catalogue;
    for (std::string_view key : kBaseKeys) {
        sarray licences = LicencesOf(key);
        // The twin is added first because it takes a copy of licences. The base key's call then
        // moves them away, after which licences must not be read. Both rows thus end up with the
        // same two names.
        if (HasMonoTwin(key)) {
            catalogue.Add(std::string(key) + std::string(kMonoSuffix), licences);
        }
        catalogue.Add(std::string(key), std::move(licences));
    }
    // Returned by value. Every row holds its own std::string copies, so nothing in the catalogue
    // points into the tables.
    return catalogue;
}

}  // namespace vantorel
