// A camera's RTSP server for the screen tests: the live channel and the recorder's track at
// the paths the cab's camera URLs name, on 127.0.0.1, behind Basic authentication, each a
// solid colour so a screenshot shows which one plays. Every request it accepts is printed as
// "<METHOD> <path>[?<query>]" on standard output.
//
//   fakertspcamera [--port 554] [--user admin] [--password pw]
//                  [--live-colour 0xRRGGBB] [--track-colour 0xRRGGBB]
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Connected once per client for two signals. The method name arrives as the user-data pointer, so
// one handler prints both. A request with no parsed URL prints nothing. Example: a PLAY of
// /Streaming/tracks/101 with query a=b prints "PLAY /Streaming/tracks/101?a=b".
void printRequest(GstRTSPClient *, GstRTSPContext *context, gpointer method)
{
    const GstRTSPUrl *url = context->uri;
    if (!url)
        return;
    std::printf("%s %s%s%s\n", static_cast<const char *>(method), url->abspath,
                url->query ? "?" : "", url->query ? url->query : "");
    // Flushed at once so a test reading the pipe sees each line when the request happens, not when
    // the buffer fills.
    std::fflush(stdout);
}

// Runs for each new client connection, so every client's DESCRIBE and PLAY are reported.
void clientConnected(GstRTSPServer *, GstRTSPClient *client, gpointer)
{
    g_signal_connect(client, "describe-request", G_CALLBACK(printRequest),
                     const_cast<char *>("DESCRIBE"));
    g_signal_connect(client, "play-request", G_CALLBACK(printRequest), const_cast<char *>("PLAY"));
}

GstRTSPMediaFactory *solidColourStream(unsigned long colour)
{
    // The top byte is forced to 0xFF, the alpha of the ARGB value videotestsrc takes. So 0x2FB4C8
    // becomes 0xFF2FB4C8 and plays opaque.
    char launch[512];
    std::snprintf(launch, sizeof launch,
                  "( videotestsrc is-live=true pattern=solid-color foreground-color=0x%08lX "
                  "! video/x-raw,width=320,height=180,framerate=10/1 "
                  "! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=10 "
                  "! rtph264pay name=pay0 pt=96 config-interval=1 )",
                  0xFF000000UL | colour);
    GstRTSPMediaFactory *factory = gst_rtsp_media_factory_new();
    gst_rtsp_media_factory_set_launch(factory, launch);
    // Shared: all clients of one path get the same running pipeline instead of each building its
    // own.
    gst_rtsp_media_factory_set_shared(factory, TRUE);
    // Only clients whose token carries the "user" role may reach and construct this media; main()
    // grants that role to the single Basic login.
    gst_rtsp_media_factory_add_role(factory, "user", GST_RTSP_PERM_MEDIA_FACTORY_ACCESS,
                                    G_TYPE_BOOLEAN, TRUE, GST_RTSP_PERM_MEDIA_FACTORY_CONSTRUCT,
                                    G_TYPE_BOOLEAN, TRUE, nullptr);
    return factory;
}

} // namespace

int main(int argc, char **argv)
{
    gst_init(&argc, &argv);
    std::string port = "554";
    std::string user = "admin";
    std::string password = "zq52741963";
    unsigned long liveColour = 0xC83296;
    unsigned long trackColour = 0x2FB4C8;
    // Options come in pairs. An unknown option is skipped together with its value, and a last
    // argument without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char *value = argv[i + 1];
        // Colours are read in base 16, where strtoul accepts an optional 0x prefix; text that does
        // not parse gives 0.
        if (option == "--port")
            port = value;
        else if (option == "--user")
            user = value;
        else if (option == "--password")
            password = value;
        else if (option == "--live-colour")
            liveColour = std::strtoul(value, nullptr, 16);
        else if (option == "--track-colour")
            trackColour = std::strtoul(value, nullptr, 16);
    }

    GstRTSPServer *server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(server, "127.0.0.1");
    gst_rtsp_server_set_service(server, port.c_str());

    GstRTSPAuth *auth = gst_rtsp_auth_new();
    // The Basic credential string and the token are released right after being registered, because
    // the auth object keeps its own copy and reference.
    gchar *basic = gst_rtsp_auth_make_basic(user.c_str(), password.c_str());
    GstRTSPToken *token =
        gst_rtsp_token_new(GST_RTSP_TOKEN_MEDIA_FACTORY_ROLE, G_TYPE_STRING, "user", nullptr);
    gst_rtsp_auth_add_basic(auth, basic, token);
    g_free(basic);
    gst_rtsp_token_unref(token);
    gst_rtsp_server_set_auth(server, auth);
    g_object_unref(auth);

    GstRTSPMountPoints *mounts = gst_rtsp_server_get_mount_points(server);
    gst_rtsp_mount_points_add_factory(mounts, "/Streaming/Channels/101",
                                      solidColourStream(liveColour));
    gst_rtsp_mount_points_add_factory(mounts, "/Streaming/tracks/101",
                                      solidColourStream(trackColour));
    g_object_unref(mounts);

    g_signal_connect(server, "client-connected", G_CALLBACK(clientConnected), nullptr);
    // Attach returns 0 when the address cannot be bound, e.g. when another server already holds
    // the port. The process then exits with 1 before printing the listening line.
    if (gst_rtsp_server_attach(server, nullptr) == 0) {
        std::fprintf(stderr, "fakertspcamera: cannot listen on 127.0.0.1:%s\n", port.c_str());
        return 1;
    }
    // A test can wait for this line before it connects.
    std::printf("listening on 127.0.0.1:%s\n", port.c_str());
    std::fflush(stdout);
    GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
    // Runs until the process is killed; nothing inside stops the loop.
    g_main_loop_run(loop);
    return 0;
}
