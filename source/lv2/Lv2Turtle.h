#pragma once

#include <string>

// The bundle's description in Turtle, written at build time from the port table: the manifest, the
// plug-in with its ports, and its user interface.
namespace Lv2Turtle
{
struct Facts
{
    std::string uri;      // the plug-in's URI; the UI's is this with ":UI"
    std::string binary;   // the binary's file name in the bundle
    std::string name;     // the product's name
    std::string version;  // major.minor.micro
    std::string maker;    // the maker's name
    std::string homepage; // the maker's site
    std::string mailbox;  // the maker's support address, without "mailto:"
    std::string licence;  // the licence's URI
};

std::string manifest (const Facts& facts);
std::string plugin (const Facts& facts);
std::string userInterface (const Facts& facts);

// The UI's URI for a plug-in URI.
std::string userInterfaceUri (const std::string& pluginUri);
} // namespace Lv2Turtle
