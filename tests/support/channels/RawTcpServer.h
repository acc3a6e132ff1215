/*
 * Binds a TCP socket to the loopback address with port 0, so the system picks a free port, which
 * getsockname reads back for Port(). A test then calls Accept to take one client and talks to it
 * through Send or Client. The destructor closes the client before the listening socket.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

// A listening socket on 127.0.0.1 that the test drives by hand.
class CRawServer {
public:
    CRawServer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(listen_, 2);
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~CRawServer() {
        CloseClient();
        ::close(listen_);
    }
    uint16_t Port() const { return port_; }
    void Accept() { client_ = ::accept(listen_, nullptr, nullptr); }
    int Client() const { return client_; }
    // MSG_NOSIGNAL stops a send to a closed peer from raising SIGPIPE.
    void Send(const std::vector<uint8_t>& bytes) {
        ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void CloseClient() {
        if (client_ >= 0) {
            ::close(client_);
            client_ = -1;
        }
    }

private:
    int listen_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
};
