#pragma once

#include "transmitter/devices/TransmitterDevice.h"

// The device classes of the transmitter plug-ins. Each serves the models of its family; the
// plug-in's type id picks the model.

// SPI.Irvak.L3.02 and SPI.Irvak.L3.
class CDevice_SPI_IrvakL3 final : public CTransmitterDevice {
public:
    explicit CDevice_SPI_IrvakL3(Allocator& allocator)
        : CTransmitterDevice(allocator, GetIrvakL3Models()) {}
};

// Second generation: SPI.Irvak.W6.01, SPI.Irvak.R3.03, SPI.Irvak.R6.03; first generation:
// SPI.Irvak.R6, SPI.Irvak.R6.02, SPI.Irvak.R3.02, SPI.Irvak.R6CDMA, SPI.Irvak.R6CDMA.02.
class CDevice_SPI_IrvakR6 final : public CTransmitterDevice {
public:
    explicit CDevice_SPI_IrvakR6(Allocator& allocator)
        : CTransmitterDevice(allocator, GetIrvakR6Models()) {}
};

// SPI.Irvak.N3.
class CDevice_SPI_IrvakN3 final : public CTransmitterDevice {
public:
    explicit CDevice_SPI_IrvakN3(Allocator& allocator)
        : CTransmitterDevice(allocator, GetIrvakN3Models()) {}
};

// SPI.LMR.01.
class CDevice_SPI_LMR_01 final : public CTransmitterDevice {
public:
    explicit CDevice_SPI_LMR_01(Allocator& allocator)
        : CTransmitterDevice(allocator, GetLmr01Models()) {}
};

// The PV series: SPI.PV.02 and SPI.PV.01.
class CDevice_SPI_BUR1 final : public CTransmitterDevice {
public:
    explicit CDevice_SPI_BUR1(Allocator& allocator)
        : CTransmitterDevice(allocator, GetBur1Models()) {}
};
