// dns_domain.h -- the working copy of one DNS server domain with its own
// hosts, as the DNS server panel edits it between commits.
#pragma once

#include <QString>

#include <vector>

#include "config/dns_rec.h"
#include "editors/ip_address.h"

// The longest texts the domain and host records store (their fields less
// the terminator).
constexpr int DNSS_DOMAIN_NAME_CHARS = 79;
constexpr int DNSS_DESCRIPTION_CHARS = 159;
constexpr int DNSS_MAIL_EXCHANGER_CHARS = 19;
constexpr int DNSS_HOST_NAME_CHARS = 19;

// A new host: all zero but the reverse DNS entry.
void InitDnsHostEntry(dnss_host_rec* host);

// One domain: the record's fields and a host array of its own. Copies are
// deep (each copy owns its hosts); the record's host pointer is never set
// here, only in the records MakeRecord builds.
class CDnsDomain {
public:
    // A domain named "Unknown".
    CDnsDomain();
    // Domain defaults, enabled, no hosts.
    explicit CDnsDomain(const QString& name);
    // Every field of the record and a copy of its hosts.
    explicit CDnsDomain(const dnss_domain_rec& record);

    QString GetName() const;
    void SetName(const QString& name);
    QString GetDescription() const;
    void SetDescription(const QString& description);
    // index 0 to 2; an empty text beyond.
    QString GetMailExchanger(int index) const;
    void SetMailExchanger(int index, const QString& host);
    // Removes one: the later ones move up, the last place becomes empty.
    void RemoveMailExchanger(int index);
    CIPAddress GetAddress() const { return CIPAddress(m_Domain.address); }
    void SetAddress(const CIPAddress& address) { m_Domain.address = address.GetValue(); }
    bool IsDisabled() const { return (m_Domain.options & DNSS_DOMAIN_DISABLED) != 0; }
    void SetDisabled(bool disabled);

    int GetHostCount() const { return static_cast<int>(m_Hosts.size()); }
    const dnss_host_rec& GetHost(int index) const { return m_Hosts[static_cast<size_t>(index)]; }
    // Overwrites host index, or appends it for an index at or past the end.
    void SetHost(int index, const dnss_host_rec& host);
    void SetHosts(std::vector<dnss_host_rec> hosts);

    // The texts as the domain's form shows them (nothing after their
    // terminators) and the mail exchangers without free places between
    // them: what a commit of the unchanged form stores.
    void Tidy();

    // The record with a new heap array (malloc) holding a copy of the hosts;
    // false (record untouched) when it cannot be had.
    bool MakeRecord(dnss_domain_rec* record) const;

    dnss_domain_rec m_Domain;
    std::vector<dnss_host_rec> m_Hosts;
};

// The panel's domains in tab order.
using CDnsDomainArray = std::vector<CDnsDomain>;

// The aliases of a host cell's text: names apart by blanks, commas or tabs;
// two at most, the rest ignored; those not given are empty. Not cut.
void ParseDnsAliases(const QString& text, QString aliases[2]);
