/*
 * Builds the Turtle text for the bundle. manifest names the plug-in and its UI, both in one
 * binary, and points to dsp.ttl and ui.ttl. plugin writes the port groups, the plug-in's facts and
 * its port list in index order from the port table: audio ports, one control per parameter, the
 * bypass, then the meters. userInterface lists the features the UI requires and accepts. Helpers
 * escape strings, percent-encode the binary's file name and write numbers so they never read as
 * integers. The port list is joined with " , " and ended with " ." by writeBypassAndMeters, so
 * that function must write last.
 */
#include "lv2/Lv2Turtle.h"

#include "lv2/Lv2PortTable.h"

#include <cstdio>
#include <sstream>

namespace Lv2Turtle
{
namespace
{
// These prefixes are shared by all three files; plugin adds rdf: itself, because only the scale
// points use rdf:value.
constexpr const char* prefixes = "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                                 "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                                 "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                                 "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                                 "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                                 "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                                 "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                                 "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                 "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

// A number as a Turtle decimal or double, never as an integer literal.
std::string number (float value)
{
    // "%.9g" gives enough significant digits for any float to read back unchanged, and 32
    // characters holds any such output.
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", static_cast<double> (value));
    std::string result (text);
    // A bare "1" or "20000" would be read as an xsd:integer, so ".0" is appended; "1e-05" already
    // reads as a double and is kept.
    if (result.find_first_of (".e") == std::string::npos)
        result += ".0";
    return result;
}

std::string quoted (const std::string& text)
{
    std::string result = "\"";
    for (const char c : text)
    {
        // Only the quote and the backslash are escaped.
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + "\"";
}

// A file name as a relative IRI: everything but unreserved characters percent-encoded.
std::string relativeIri (const std::string& fileName)
{
    std::string result;
    for (const char c : fileName)
    {
        const auto byte = static_cast<unsigned char> (c);
        // These are the RFC 3986 unreserved characters; a space becomes %20, and each byte of a
        // multibyte character is encoded separately.
        const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                                (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved)
        {
            result += c;
            continue;
        }
        char escaped[4];
        // Four characters hold '%', two hex digits and the terminator.
        std::snprintf (escaped, sizeof (escaped), "%%%02X", static_cast<unsigned> (byte));
        result += escaped;
    }
    return "<" + result + ">";
}

// The minor and micro version numbers of "major.minor.micro".
std::pair<std::string, std::string> minorAndMicro (const std::string& version)
{
    // "1.4.2" gives first 1 and second 3, so the result is "4" and "2"; "1.4" has no second dot
    // and gives "0" and "0".
    const auto first = version.find ('.');
    const auto second = version.find ('.', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return { "0", "0" };
    return { version.substr (first + 1, second - first - 1), version.substr (second + 1) };
}

void writeAudioPorts (std::ostream& out, const std::string& uri)
{
    // i % 2 makes ports 0 and 2 left and ports 1 and 3 right; inputs join input_group_1 and
    // outputs join output_group_1.
    constexpr const char* channels[] = { "left", "right" };
    for (std::uint32_t i = 0; i < Lv2Ports::audioPorts.size(); ++i)
    {
        const auto& port = Lv2Ports::audioPorts[i];
        // Each entry ends with " ," because the control, bypass and meter ports always follow.
        out << "\t[\n\t\ta lv2:" << (port.input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
            << "\t\tlv2:index " << i << " ;\n\t\tlv2:symbol " << quoted (port.symbol) << " ;\n"
            << "\t\tlv2:name " << quoted (port.name) << " ;\n"
            << "\t\tpg:group <" << uri << (port.input ? ":input_group_1" : ":output_group_1") << "> ;\n"
            << "\t\tlv2:designation pg:" << channels[i % Lv2Ports::numAudioInputs] << " ;\n\t] ,\n";
    }
}

void writeControlProperties (std::ostream& out, const Lv2Ports::ControlPort& port)
{
    using Lv2Ports::Control;
    // Toggled and enumerated controls are also marked integer, so hosts offer only whole values.
    switch (port.control)
    {
        case Control::logarithmic:
            out << "\t\tlv2:portProperty pprop:logarithmic ;\n";
            break;
        case Control::toggled:
            out << "\t\tlv2:portProperty lv2:toggled , lv2:integer ;\n";
            break;
        case Control::enumeration:
            out << "\t\tlv2:portProperty lv2:enumeration , lv2:integer ;\n";
            break;
        case Control::linear:
            break;
    }

    // Indexed in the order of Unit (none, hertz, decibels); none maps to null and writes no unit
    // line.
    constexpr const char* units[] = { nullptr, "units:hz", "units:db" };
    if (const char* unit = units[static_cast<int> (port.unit)])
        out << "\t\tunits:unit " << unit << " ;\n";

    // Only enumerations have scale points, for example a band's peak at 0 and its shelf at the
    // shelf's value.
    for (std::size_t i = 0; i < port.numScalePoints; ++i)
        out << "\t\tlv2:scalePoint [ rdfs:label " << quoted (port.scalePoints[i].label) << " ; rdf:value "
            << number (port.scalePoints[i].value) << " ] ;\n";
}

void writeControlPorts (std::ostream& out)
{
    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        const auto row = static_cast<std::size_t> (i);
        const auto& port = Lv2Ports::controlPorts[row];
        // The index follows the audio ports, the symbol is the parameter's id, and the default
        // comes from defaultValue, the same value run() first expects at the port.
        out << "\t[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n"
            << "\t\tlv2:index " << Lv2Ports::firstParameter + static_cast<std::uint32_t> (i) << " ;\n"
            << "\t\tlv2:symbol " << quoted (parameterTable[row].id) << " ;\n"
            << "\t\tlv2:name " << quoted (parameterTable[row].name) << " ;\n"
            << "\t\tlv2:default " << number (Lv2Ports::defaultValue (i)) << " ;\n"
            << "\t\tlv2:minimum " << number (port.minimum) << " ;\n"
            << "\t\tlv2:maximum " << number (port.maximum) << " ;\n";
        writeControlProperties (out, port);
        out << "\t] ,\n";
    }
}

void writeBypassAndMeters (std::ostream& out)
{
    // The bypass uses lv2:enabled with a default of 1. It may stay unconnected, in which case the
    // plug-in leaves its enabled pointer null and keeps processing.
    out << "\t[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index " << Lv2Ports::enabled << " ;\n"
        << "\t\tlv2:symbol \"enabled\" ;\n\t\tlv2:name \"Enabled\" ;\n\t\tlv2:designation lv2:enabled ;\n"
        << "\t\tlv2:default 1.0 ;\n\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum 1.0 ;\n"
        << "\t\tlv2:portProperty lv2:toggled , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n\t]";

    // Each meter is preceded by " , " because the bypass entry has no trailing comma; meters
    // report values from 0 to 1.
    for (std::uint32_t i = 0; i < Lv2Ports::meterPorts.size(); ++i)
        out << " , [\n\t\ta lv2:OutputPort , lv2:ControlPort ;\n\t\tlv2:index " << Lv2Ports::firstMeter + i
            << " ;\n\t\tlv2:symbol " << quoted (Lv2Ports::meterPorts[i].symbol) << " ;\n"
            << "\t\tlv2:name " << quoted (Lv2Ports::meterPorts[i].name) << " ;\n"
            << "\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum 1.0 ;\n"
            << "\t\tlv2:portProperty lv2:connectionOptional ;\n\t]";
    // Ends the plug-in's statement, which began in plugin().
    out << " .\n";
}
} // namespace

std::string userInterfaceUri (const std::string& pluginUri)
{
    // Used by manifest, plugin and userInterface, so all three name the same UI resource.
    return pluginUri + ":UI";
}

std::string manifest (const Facts& facts)
{
    std::ostringstream out;
    // The same binary is named for the plug-in and the UI.
    out << prefixes << "<" << facts.uri << ">\n\ta lv2:Plugin ;\n\tlv2:binary " << relativeIri (facts.binary)
        << " ;\n\trdfs:seeAlso <dsp.ttl> .\n\n"
        << "<" << userInterfaceUri (facts.uri) << ">\n\ta ui:X11UI ;\n\tlv2:binary "
        << relativeIri (facts.binary) << " ;\n\trdfs:seeAlso <ui.ttl> .\n";
    return out.str();
}

std::string plugin (const Facts& facts)
{
    const auto [minor, micro] = minorAndMicro (facts.version);
    std::ostringstream out;
    // urid:map is listed as required because create refuses a host without it; the options and
    // maxBlockLength entries match what hostBlockLength reads.
    out << prefixes << "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n"
        << "<" << facts.uri << ":input_group_1>\n\ta pg:StereoGroup , pg:InputGroup ;\n"
        << "\tlv2:name \"Input\" ;\n\tlv2:symbol \"input_group_1\" .\n\n"
        << "<" << facts.uri << ":output_group_1>\n\ta pg:StereoGroup , pg:OutputGroup ;\n"
        << "\tlv2:name \"Output\" ;\n\tlv2:symbol \"output_group_1\" .\n\n"
        << "<" << facts.uri << ">\n\ta lv2:Plugin , lv2:ParaEQPlugin ;\n"
        << "\tdoap:name " << quoted (facts.name) << " ;\n\tdoap:license <" << facts.licence << "> ;\n"
        << "\tdoap:maintainer [\n\t\ta foaf:Person ;\n\t\tfoaf:name " << quoted (facts.maker) << " ;\n"
        << "\t\tfoaf:homepage <" << facts.homepage << "> ;\n\t\tfoaf:mbox <mailto:" << facts.mailbox
        << "> ;\n\t] ;\n"
        << "\tdoap:release [\n\t\ta doap:Version ;\n\t\tdoap:revision " << quoted (facts.version)
        << " ;\n\t] ;\n"
        << "\tlv2:minorVersion " << minor << " ;\n\tlv2:microVersion " << micro << " ;\n"
        << "\tlv2:requiredFeature urid:map ;\n"
        << "\tlv2:optionalFeature lv2:hardRTCapable , opts:options , bufsz:boundedBlockLength ;\n"
        << "\tlv2:extensionData state:interface ;\n\topts:supportedOption bufsz:maxBlockLength ;\n"
        << "\tui:ui <" << userInterfaceUri (facts.uri) << "> ;\n"
        << "\tpg:mainInput <" << facts.uri << ":input_group_1> ;\n"
        << "\tpg:mainOutput <" << facts.uri << ":output_group_1> ;\n"
        << "\tlv2:port\n";
    // The order gives the ports their index order, and writeBypassAndMeters closes the statement.
    writeAudioPorts (out, facts.uri);
    writeControlPorts (out);
    writeBypassAndMeters (out);
    return out.str();
}

std::string userInterface (const Facts& facts)
{
    std::ostringstream out;
    // Instance access is required because the UI reaches the plug-in instance directly.
    out << prefixes << "<" << userInterfaceUri (facts.uri) << ">\n"
        << "\tlv2:requiredFeature ui:idleInterface , ui:parent , urid:map , "
           "<http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:optionalFeature ui:noUserResize , ui:touch , opts:options ;\n"
        << "\tlv2:extensionData ui:idleInterface , opts:interface ;\n"
        << "\topts:supportedOption ui:scaleFactor .\n";
    return out.str();
}
} // namespace Lv2Turtle
